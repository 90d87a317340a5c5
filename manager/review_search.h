// Showing the caller flags one by one, all of them or those whose name holds a text.
#pragma once

#include <fstream>
#include <string_view>

#include "manager/manager_parts.h"

namespace dalwick::manager {

/// The notices for a flag file that cannot be used.
inline constexpr std::string_view kFlagFileMissingText =
    "DALWICK.DAT Was Not Found Or Cannot Be Read!";
inline constexpr std::string_view kFlagFileEmptyText = "DALWICK.DAT Holds No Caller Flags!";

/// Opens DALWICK.DAT for reading as a stream (never read whole); false, with
/// a notice shown, when it is missing, unreadable or empty.
bool OpenFlagFileForReading(ManagerParts& parts, std::ifstream& in);

/// Shows every flag in turn until the sysop answers "Q" or the file ends.
void ReviewFlags(ManagerParts& parts);

/// Asks for a text and shows the flags whose name holds it (without regard to
/// case) until the sysop answers "Y" or the file ends.
void SearchFlags(ManagerParts& parts);

}  // namespace dalwick::manager

// Going through the caller flags to keep or eliminate each, with DALWICK.BAK kept.
#pragma once

#include <string_view>

#include "manager/manager_parts.h"

namespace dalwick::manager {

/// The notices of a purge that cannot go on; DALWICK.DAT is left as it was.
inline constexpr std::string_view kBackupFailedText =
    "DALWICK.BAK Could Not Be Made! DALWICK.DAT Is Unchanged.";
inline constexpr std::string_view kRewriteFailedText =
    "The New DALWICK.DAT Could Not Be Written! DALWICK.DAT Is Unchanged.";
inline constexpr std::string_view kReplacedText =
    "DALWICK.DAT Was Replaced During The Purge! It Is Left As It Is.";

/// Copies DALWICK.DAT to DALWICK.BAK and checks the copy, then shows every
/// flag: "X" eliminates it, any other answer keeps it. The kept flags go to a
/// new file that replaces DALWICK.DAT only once the last flag is answered.
void PurgeFlags(ManagerParts& parts);

}  // namespace dalwick::manager

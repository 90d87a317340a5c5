// The caller flag display that purge, review and search share, and their notices.
#pragma once

#include <string>
#include <string_view>

#include "common/caller_flag.h"
#include "manager/manager_parts.h"

namespace dalwick::manager {

/// Shows "Caller Flag Found!", the rules and the four shown lines of a flag
/// from base row `baseRow` (the separator line is never shown).
void ShowRecord(ManagerParts& parts, const common::CallerFlag& flag, int baseRow);

/// Types the prompt at (row, 2) and reads a single item at (row, inputColumn).
std::string AskAtPrompt(ManagerParts& parts, std::string_view prompt, int row, int inputColumn);

/// Dissolves the record area (rows 1 to 11, columns 1 to 78) before the next flag.
void ClearRecordArea(ManagerParts& parts);

/// "Last Caller Record Found!" on a faded screen for one second.
void EndOfFileNotice(ManagerParts& parts);

/// A message of the manager's own (a file that cannot be used) in light red,
/// centred on row 12 of a blank screen for two seconds, then the fade.
void ShowNotice(ManagerParts& parts, std::string_view text);

}  // namespace dalwick::manager

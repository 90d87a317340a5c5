// The add dialogue: a caller's name, the file to send and a comment, appended to DALWICK.DAT.
#pragma once

#include <string>
#include <string_view>

#include "common/caller_flag.h"
#include "manager/manager_parts.h"

namespace dalwick::manager {

/// The notices of an add that cannot use DALWICK.DAT.
inline constexpr std::string_view kCannotOpenText =
    "DALWICK.DAT Cannot Be Opened For Adding A Caller Flag!";
inline constexpr std::string_view kNotSavedText =
    "The Caller Flag Was Not Saved! DALWICK.DAT Could Not Be Written.";

/// The flag as it is appended: 79 hyphens, the name and the comment trimmed
/// and capitalised, the creation line of `now`, the path in upper case.
common::CallerFlag MakeCallerFlag(std::string name, std::string_view path, std::string comment,
                                  const platform::LocalTime& now);

/// A file size as the PC's single-precision PRINT shows it: up to seven digits, else 1.234568E+08.
std::string SingleText(std::int64_t size);

/// Asks for the flag and, after a "Y", appends its five lines to DALWICK.DAT.
void AddFlag(ManagerParts& parts);

}  // namespace dalwick::manager

// The search of DALWICK.DAT for the first caller flag that names the caller.
#pragma once

#include <optional>
#include <string_view>

#include "common/caller_flag.h"
#include "common/flag_reader.h"

namespace dalwick::door {

/// The caller's flag and where it stands in the file.
struct FoundFlag {
  common::CallerFlag flag;
  long number = 0;     // the record's place in the file, from 1
  long firstLine = 0;  // the file's line number of its first line
};

/// Scans from the reader's position for the first complete flag that names
/// the caller (common::CallerNameMatcher); an incomplete last record never
/// matches. A read that fails throws platform::FileFailure with its
/// run-time error number.
std::optional<FoundFlag> FindCallerFlag(common::FlagFileReader& reader, std::string_view firstName,
                                        std::string_view userName);

}  // namespace dalwick::door

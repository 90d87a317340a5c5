// Copying files byte for byte, one or every file a spec matches.
#pragma once

#include <cstdint>
#include <string_view>

#include "manager/findfile.h"

namespace dalwick::manager {

/// CopyFiles' own refusals: a wildcard source onto one name, a file onto itself.
inline constexpr int kCopyManyToOne = -1, kCopyOntoItself = -2;

/// Copies `source` to `destination` in 1024-byte blocks and gives the copy the
/// source's modification time. error: 0, the source's open code, or 2 for any
/// later failure (a partial destination stays).
void CopyOneFile(DosDisk& disk, std::string_view source, std::string_view destination, int& error);

/// Copies every normal file matching `source` to `destination` (whose name may
/// hold wildcards, filled in by ForceMatch); stops at the first failure.
void CopyFiles(DosDisk& disk, std::string_view source, std::string_view destination, int& count,
               std::int64_t& bytes, int& error);

}  // namespace dalwick::manager

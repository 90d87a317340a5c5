// filecopy: copying files byte for byte, one or every file a spec matches.
#pragma once

#include <cstdint>
#include <string_view>

#include "manager/filespec/dos_files.h"

namespace dalwick::manager {

/// CopyFiles' own refusals: a wildcard source onto one name, a file onto itself.
inline constexpr int kCopyManyToOne = -1, kCopyOntoItself = -2;

/// Copies `source` to `destination` in 1024-byte blocks and gives the copy the
/// source's modification time. Returns 0, the source's open code, or 2 for any
/// later failure (a partial destination stays).
int CopyOneFile(DosDisk& disk, std::string_view source, std::string_view destination);

/// What CopyFiles did: the files and bytes copied, and 0 or the code it stopped on.
struct CopyResult {
  int count = 0;
  std::int64_t bytes = 0;
  int error = 0;
};

/// Copies every normal file matching `source` to `destination` (whose name may
/// hold wildcards, filled in by ForceMatch); stops at the first failure, and
/// the copies made before it stay.
CopyResult CopyFiles(DosDisk& disk, std::string_view source, std::string_view destination);

}  // namespace dalwick::manager

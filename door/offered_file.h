// The flagged file as the caller was offered it, and the one open of it that
// the transfer sends: what was shown is what goes out, whatever is put at its
// path in between (another file, a link turned to a secret one).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/base/unique_fd.h"

namespace dalwick::door {

/// A file on the host, told apart from every other by its device and inode.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

/// What `hostPath` leads to now, links followed (a sysop may flag a link);
/// nullopt when nothing is there. Opens nothing, so a FIFO never blocks.
std::optional<FileIdentity> IdentityOf(const std::string& hostPath);

/// The file at `hostPath` opened for reading without waiting: only a regular
/// file, and when `offered` is known only that same file, checked on the
/// opened handle; an invalid handle for anything else.
platform::UniqueFd OpenOfferedFile(const std::string& hostPath,
                                   const std::optional<FileIdentity>& offered);

}  // namespace dalwick::door

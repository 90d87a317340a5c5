// Whether a process still holds a file open, read from /proc/PID/fd: sx
// closes the file it sends once the receiver has acknowledged its last block,
// before the EOT, so the adapter learns the receiver has it all without
// reading the caller's line itself.
#pragma once

#include <sys/types.h>

#include <string>

namespace dalwick::driver {

class HeldFile {
 public:
  /// The file at `path` as it is now (its device and inode).
  explicit HeldFile(const std::string& path);
  /// False only when `pid` is known to hold no descriptor on the file; a
  /// process or file that cannot be looked at counts as holding it.
  bool HeldBy(pid_t pid) const;

 private:
  bool known_ = false;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace dalwick::driver

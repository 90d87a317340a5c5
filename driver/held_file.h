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
  /// The file with this device and inode; a process's descriptor `inherited`
  /// (the one it was given the file by, open for its whole life) is not counted.
  HeldFile(dev_t device, ino_t inode, int inherited = -1)
      : device_(device), inode_(inode), inherited_(std::to_string(inherited)) {}
  /// False only when `pid` is known to hold no descriptor on the file; a
  /// process that cannot be looked at counts as holding it.
  bool HeldBy(pid_t pid) const;

 private:
  dev_t device_;
  ino_t inode_;
  std::string inherited_;
};

}  // namespace dalwick::driver

// DALWICK.DAT as the manager appends to it and locks it, and the file facts a rewrite checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/unique_fd.h"

namespace dalwick::manager {

/// DALWICK.DAT held under the manager's advisory lock (flock, exclusive),
/// which every append and the commit of every rewrite take, so a rewrite
/// never loses what is appended meanwhile. The lock is on the file the name
/// stands for once the lock is held: when a rewrite put a new file in place
/// while this one waited, the new file is opened and locked instead. The
/// door's reads take no lock and are never held up by it.
class FlagFileLock {
 public:
  FlagFileLock() = default;
  ~FlagFileLock() { Release(); }
  FlagFileLock(const FlagFileLock&) = delete;
  FlagFileLock& operator=(const FlagFileLock&) = delete;

  /// Opens `hostPath` with `flags` (O_CREAT makes it 0664 when missing) and
  /// waits for the lock; 0 or the host's errno.
  int Acquire(const std::string& hostPath, int flags);
  /// The locked descriptor, -1 when none is held.
  int Fd() const { return fd_.get(); }
  /// Unlocks and closes.
  void Release();

 private:
  platform::UniqueFd fd_;
};

/// DALWICK.DAT opened for appending (created when missing).
class FlagAppender {
 public:
  /// Checks that the file can be opened for appending (creating it); 0 or the host's errno.
  int Open(const std::string& hostPath);
  /// Appends the bytes in one write under the lock, to the file the name
  /// stands for then; a write that fell short is taken back so the file never
  /// ends in half a record. 0 or the host's errno.
  int Append(std::string_view bytes);

 private:
  std::string hostPath_;
};

/// 0 when the host file can be opened for writing as it stands (nothing is
/// changed), else the host's errno: a read-only or locked file is not rewritten.
int CheckWritable(const std::string& hostPath);
/// Which file a host path names now (through links); all zero when there is none.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& hostPath);

}  // namespace dalwick::manager

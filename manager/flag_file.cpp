// DALWICK.DAT as the manager appends to it and locks it, and the file facts a rewrite checks.
#include "manager/flag_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/line_append.h"

namespace dalwick::manager {

int FlagFileLock::Acquire(const std::string& hostPath, int flags) {
  // A lock still held here on the same file would block the new descriptor's flock for good, even
  // within one process.
  Release();
  for (;;) {
    platform::UniqueFd fd(open(hostPath.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0664));
    if (!fd) return errno;
    int locked;
    while ((locked = flock(fd.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) return errno;
    // Still the file the name stands for? A rewrite may have renamed a new one
    // into place while this waited; then the new one is locked instead.
    struct stat held = {}, named = {};
    // Device and inode must both match. Otherwise the descriptor closes at the end of this round,
    // which drops its lock, and the name is opened again.
    if (fstat(fd.get(), &held) == 0 && stat(hostPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = std::move(fd);
      return 0;
    }
  }
}

void FlagFileLock::Release() {
  fd_.Reset();  // closing the last descriptor drops the flock
}

int FlagAppender::Open(const std::string& hostPath) {
  hostPath_ = hostPath;
  // This descriptor closes on return; what lasts is the stored path, and the file if it had to be
  // created.
  const platform::UniqueFd fd(
      open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0664));
  return fd ? 0 : errno;
}

int FlagAppender::Append(std::string_view bytes) {
  if (hostPath_.empty()) return EBADF;
  FlagFileLock lock;
  if (const int err = lock.Acquire(hostPath_, O_WRONLY | O_APPEND | O_CREAT); err != 0) return err;
  // One write, so a door or another node never sees the record half appended;
  // the lock keeps other managers off the end while a short one is taken back.
  return platform::AppendWhole(lock.Fd(), bytes);
}

int CheckWritable(const std::string& hostPath) {
  // Without O_CREAT a missing file is an error, and O_NONBLOCK keeps the open from waiting on a
  // FIFO that has no reader.
  const platform::UniqueFd fd(open(hostPath.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC));
  return fd ? 0 : errno;
}

FileIdentity IdentityOf(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace dalwick::manager

// Replacing a whole file through a temporary beside it and a rename.
#include "platform/files/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/signals.h"
#include "platform/files/file_names.h"
#include "platform/files/record_file.h"
#include "platform/files/stale_files.h"

namespace dalwick::platform {
namespace {

[[noreturn]] void Fail(int err) {
  throw FileFailure{RunTimeErrorNumber(err)};
}

// The temporaries alive in this process, for the cleanup before a signal ends
// it: fixed slots of plain bytes, so that removing them needs nothing but unlink.
constexpr int kSlots = 16;
constexpr std::size_t kSlotPath = 4096;
struct Slot {
  std::atomic<bool> used{false};
  char path[kSlotPath] = {};
};
Slot gSlots[kSlots];

// Run before a signal ends the process (only unlink: async-signal-safe).
void RemoveTemporaries() {
  for (Slot& slot : gSlots) {
    if (slot.used.load()) unlink(slot.path);
  }
}

Slot* Register(const std::string& path) {
  if (path.size() >= kSlotPath) return nullptr;  // cleaned by the next replace instead
  for (Slot& slot : gSlots) {
    bool expected = false;
    if (slot.used.compare_exchange_strong(expected, true)) {
      std::memcpy(slot.path, path.c_str(), path.size() + 1);
      return &slot;
    }
  }
  return nullptr;
}

void Unregister(const std::string& path) {
  for (Slot& slot : gSlots) {
    if (slot.used.load() && path == slot.path) slot.used.store(false);
  }
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path names, symlinks followed (a dangling one to the name it
// points at, so the new file appears there).
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buffer[kSlotPath];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return path;
    const std::string link(buffer, static_cast<std::size_t>(n));
    path = link.front() == '/' ? link : FolderOf(path) + "/" + link;
  }
  Fail(ELOOP);
}

bool IsOurTemporaryName(std::string_view name) {
  return name.size() == AtomicFile::kTemporaryPrefix.size() + 6 &&
         name.substr(0, AtomicFile::kTemporaryPrefix.size()) == AtomicFile::kTemporaryPrefix;
}

// Temporaries of our naming that a killed process left: plain files, stale.
void RemoveStaleTemporaries(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!IsOurTemporaryName(entry->d_name)) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || !IsStale(st)) continue;
    unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

// What a file created by open(..., 0666) gets under the process's umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& hostPath) : target_(FollowLinks(hostPath)) {
  const std::string folder = FolderOf(target_);
  RemoveStaleTemporaries(folder);
  // A program that has not installed its handlers gets them now.
  InstallProgramSignals();
  AtSignalEnd(RemoveTemporaries);
  std::string temporary = folder + "/" + std::string(kTemporaryPrefix) + "XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw FileFailure{RunTimeErrorNumber(errno, target_)};
  fd_.Reset(fd);
  temporary_ = std::move(temporary);
  Register(temporary_);
  if (fchmod(fd, 0600) != 0) {
    const int err = errno;
    Discard();
    Fail(err);
  }
}

AtomicFile::~AtomicFile() {
  Discard();
}

void AtomicFile::Discard() {
  fd_.Reset();
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  Unregister(temporary_);
  temporary_.clear();
}

void AtomicFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd_.get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void AtomicFile::Commit() {
  if (fsync(fd_.get()) != 0) Fail(errno);
  struct stat old {};
  if (stat(target_.c_str(), &old) == 0) {
    // Owner before mode: a change of owner clears set-id bits. A user who may
    // not give the file away keeps what the system lets them keep.
    if (fchown(fd_.get(), old.st_uid, old.st_gid) != 0) {
      if (fchown(fd_.get(), static_cast<uid_t>(-1), old.st_gid) != 0) {
        // The temporary stays the user's own, with the user's group.
      }
    }
    if (fchmod(fd_.get(), old.st_mode & 07777) != 0) Fail(errno);
  } else if (fchmod(fd_.get(), NewFileMode()) != 0) {
    Fail(errno);
  }
  if (close(fd_.Release()) != 0) Fail(errno);
  if (rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  Unregister(temporary_);
  temporary_.clear();
  // The rename is on disk only once the folder is.
  UniqueFd folder(open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) fsync(folder.get());
}

void AtomicFile::Replace(const std::string& hostPath, std::string_view bytes) {
  AtomicFile file(hostPath);
  file.Write(bytes);
  file.Commit();
}

void ReplaceOrRewriteInPlace(const std::string& hostPath, std::string_view bytes, int shareRetries,
                             Clock& clock) {
  constexpr int kPermissionDenied = 70;
  std::optional<AtomicFile> file;
  try {
    file.emplace(hostPath);
  } catch (const FileFailure& failure) {
    const std::string target = FollowLinks(hostPath);
    if (failure.errNumber != kPermissionDenied ||
        faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
      throw;
    }
    RewriteFileInPlace(target, bytes, shareRetries, clock);
    return;
  }
  file->Write(bytes);
  file->Commit();
}

}  // namespace dalwick::platform

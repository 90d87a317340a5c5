// DALWICK.DAT as the manager reads, appends and rewrites it.
#include "manager/flag_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text.h"

namespace dalwick::manager {
namespace {

constexpr size_t kBlock = 1 << 16;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The folder's entry for a renamed file reaches the disk too.
void SyncFolder(const std::string& folder) {
  if (DIR* dir = opendir(folder.c_str())) {
    fsync(dirfd(dir));
    closedir(dir);
  }
}

}  // namespace

bool ReadFlagRecord(std::istream& in, FlagRecord& record) {
  record = FlagRecord{};
  std::string* fields[] = {&record.flag.separatorLine, &record.flag.callerName,
                           &record.flag.createdLine, &record.flag.filePath, &record.flag.comments};
  for (std::string* field : fields) {
    if (!common::ReadTextLine(in, *field)) break;
    ++record.lines;
  }
  return record.lines > 0;
}

bool NameHolds(std::string_view name, std::string_view text) {
  return common::UpperCase(name).find(common::UpperCase(text)) != std::string::npos;
}

bool AtEnd(std::istream& in) {
  return in.peek() == std::char_traits<char>::eof();
}

std::string FormatRecordLines(const FlagRecord& record) {
  const std::string* fields[] = {&record.flag.separatorLine, &record.flag.callerName,
                                 &record.flag.createdLine, &record.flag.filePath,
                                 &record.flag.comments};
  std::string out;
  for (int i = 0; i < record.lines && i < 5; ++i) {
    out += *fields[i];
    out += "\r\n";
  }
  return out;
}

int FlagFileLock::Acquire(const std::string& hostPath, int flags) {
  Release();
  for (;;) {
    const int fd = open(hostPath.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0664);
    if (fd < 0) return errno;
    int locked;
    while ((locked = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      const int err = errno;
      close(fd);
      return err;
    }
    // Still the file the name stands for? A rewrite may have renamed a new one
    // into place while this waited; then the new one is locked instead.
    struct stat held {
    }, named{};
    if (fstat(fd, &held) == 0 && stat(hostPath.c_str(), &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino) {
      fd_ = fd;
      return 0;
    }
    close(fd);
  }
}

void FlagFileLock::Release() {
  if (fd_ >= 0) close(fd_);  // closing the last descriptor drops the flock
  fd_ = -1;
}

int FlagAppender::Open(const std::string& hostPath) {
  hostPath_ = hostPath;
  const int fd = open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0664);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

int FlagAppender::Append(std::string_view bytes) {
  if (hostPath_.empty()) return EBADF;
  FlagFileLock lock;
  if (const int err = lock.Acquire(hostPath_, O_WRONLY | O_APPEND | O_CREAT); err != 0) return err;
  const int fd = lock.Fd();
  // One write, so a door or another node never sees the record half appended.
  const off_t start = lseek(fd, 0, SEEK_END);
  ssize_t n;
  while ((n = write(fd, bytes.data(), bytes.size())) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(bytes.size())) return 0;
  const int err = n < 0 ? errno : ENOSPC;
  // Take back the part that went in (the lock keeps others off the end meanwhile).
  if (n > 0 && start >= 0 && ftruncate(fd, start) != 0) return err;
  return err;
}

ReplacingFile::~ReplacingFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
}

int ReplacingFile::Open() {
  // A link (nodes sharing one flag file) stays a link: the file it names is replaced.
  if (char* real = realpath(target_.c_str(), nullptr)) {
    target_ = real;
    std::free(real);
  }
  temp_ = FolderOf(target_) + ".dalwick-new-XXXXXX";
  const int fd = mkstemp(temp_.data());
  if (fd < 0) {
    const int err = errno;
    temp_.clear();
    return err;
  }
  struct stat old {};
  if (stat(target_.c_str(), &old) == 0) {
    // The door may run as another user: the new file keeps the old one's owner
    // and group as far as this user may give them, then its mode.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      [[maybe_unused]] const int groupOnly = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    fchmod(fd, old.st_mode & 07777);
  } else {
    fchmod(fd, 0664);
  }
  file_ = fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int err = errno;
    unlink(temp_.c_str());
    temp_.clear();
    return err;
  }
  std::setvbuf(file_, nullptr, _IOFBF, kBlock);
  return 0;
}

int ReplacingFile::Write(std::string_view bytes) {
  if (file_ == nullptr) return EBADF;
  if (error_ != 0) return error_;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    error_ = errno != 0 ? errno : ENOSPC;
  }
  return error_;
}

int ReplacingFile::WriteTailOf(const std::string& hostPath, std::int64_t offset) {
  std::FILE* in = std::fopen(hostPath.c_str(), "rb");
  if (in == nullptr) return errno == ENOENT ? 0 : errno;
  int err = 0;
  if (fseeko(in, static_cast<off_t>(offset), SEEK_SET) != 0) err = errno;
  std::vector<char> block(kBlock);
  while (err == 0) {
    const size_t n = std::fread(block.data(), 1, block.size(), in);
    if (n > 0) err = Write(std::string_view(block.data(), n));
    if (n < block.size()) {
      if (std::ferror(in) && err == 0) err = EIO;
      break;
    }
  }
  std::fclose(in);
  return err;
}

int ReplacingFile::Commit() {
  if (file_ == nullptr) return EBADF;
  if (error_ != 0) return error_;
  errno = 0;
  if (std::fflush(file_) != 0) return errno != 0 ? errno : EIO;
  if (fsync(fileno(file_)) != 0) return errno;
  const int closed = std::fclose(file_);
  file_ = nullptr;
  if (closed != 0) return errno != 0 ? errno : EIO;
  if (rename(temp_.c_str(), target_.c_str()) != 0) return errno;
  committed_ = true;
  SyncFolder(FolderOf(target_));
  return 0;
}

int CheckWritable(const std::string& hostPath) {
  const int fd = open(hostPath.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  close(fd);
  return 0;
}

FileIdentity IdentityOf(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) return {};
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::int64_t FileSize(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool SameContentAndSynced(const std::string& original, const std::string& copy) {
  std::FILE* a = std::fopen(original.c_str(), "rb");
  std::FILE* b = std::fopen(copy.c_str(), "rb");
  bool same = a != nullptr && b != nullptr;
  std::vector<char> left(kBlock), right(kBlock);
  while (same) {
    const size_t n = std::fread(left.data(), 1, kBlock, a);
    const size_t m = std::fread(right.data(), 1, kBlock, b);
    if (n != m || std::memcmp(left.data(), right.data(), n) != 0 || std::ferror(a) ||
        std::ferror(b)) {
      same = false;
    }
    if (n < kBlock) break;
  }
  if (same && fsync(fileno(b)) != 0) same = false;
  if (a != nullptr) std::fclose(a);
  if (b != nullptr) std::fclose(b);
  return same;
}

}  // namespace dalwick::manager

// DALWICK.DAT as the manager reads, appends and rewrites it.
#include "manager/flag_file.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dalwick::manager {
namespace {

constexpr size_t kWriteBuffer = 1 << 16;

int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

bool ReadFlagRecord(std::istream& in, FlagRecord& record) {
  record = FlagRecord{};
  std::string* fields[] = {&record.flag.separatorLine, &record.flag.callerName,
                           &record.flag.createdLine, &record.flag.filePath,
                           &record.flag.comments};
  for (std::string* field : fields) {
    if (!common::ReadTextLine(in, *field)) break;
    ++record.lines;
  }
  return record.lines > 0;
}

bool AtEnd(std::istream& in) { return in.peek() == std::char_traits<char>::eof(); }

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

int FlagAppender::Open(const std::string& hostPath) {
  Close();
  fd_ = open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664);
  return fd_ < 0 ? errno : 0;
}

int FlagAppender::Append(std::string_view bytes) {
  if (fd_ < 0) return EBADF;
  // One write: a door or another node never sees a record half appended.
  const ssize_t n = write(fd_, bytes.data(), bytes.size());
  if (n == static_cast<ssize_t>(bytes.size())) return 0;
  const int err = n < 0 ? errno : ENOSPC;
  if (n > 0) {
    // Take back the part that went in: it ends where the file offset now stands.
    const off_t end = lseek(fd_, 0, SEEK_CUR);
    if (end >= n && ftruncate(fd_, end - n) != 0) return err;
  }
  return err;
}

void FlagAppender::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !temp_.empty()) unlink(temp_.c_str());
}

int ReplacingFile::Open() {
  temp_ = FolderOf(target_) + ".dalwick-new-XXXXXX";
  fd_ = mkstemp(temp_.data());
  if (fd_ < 0) {
    const int err = errno;
    temp_.clear();
    return err;
  }
  struct stat old {};
  fchmod(fd_, stat(target_.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0664);
  return 0;
}

int ReplacingFile::Flush() {
  if (error_ == 0 && !buffer_.empty()) error_ = WriteAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
  return error_;
}

int ReplacingFile::Write(std::string_view bytes) {
  if (fd_ < 0) return EBADF;
  buffer_.append(bytes);
  if (buffer_.size() >= kWriteBuffer) return Flush();
  return error_;
}

int ReplacingFile::WriteTailOf(const std::string& hostPath, std::int64_t offset) {
  const int in = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno == ENOENT ? 0 : errno;
  if (lseek(in, offset, SEEK_SET) < 0) {
    const int err = errno;
    close(in);
    return err;
  }
  char block[kWriteBuffer];
  int err = 0;
  for (;;) {
    const ssize_t n = read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = errno;
    if (n <= 0) break;
    if ((err = Write(std::string_view(block, static_cast<size_t>(n)))) != 0) break;
  }
  close(in);
  return err;
}

int ReplacingFile::Commit() {
  if (fd_ < 0) return EBADF;
  if (Flush() != 0) return error_;
  if (fsync(fd_) != 0) return errno;
  if (close(fd_) != 0) {
    fd_ = -1;
    return errno;
  }
  fd_ = -1;
  if (rename(temp_.c_str(), target_.c_str()) != 0) return errno;
  committed_ = true;
  // The rename itself reaches the disk with the folder.
  const int dir = open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return 0;
}

std::int64_t FileSize(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool SameContentAndSynced(const std::string& original, const std::string& copy) {
  const int a = open(original.c_str(), O_RDONLY | O_CLOEXEC);
  const int b = open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  bool same = a >= 0 && b >= 0;
  std::vector<char> leftBuffer(kWriteBuffer), rightBuffer(kWriteBuffer);
  char* left = leftBuffer.data();
  char* right = rightBuffer.data();
  while (same) {
    const ssize_t n = read(a, left, kWriteBuffer);
    if (n < 0) {
      same = false;
      break;
    }
    size_t got = 0;
    while (got < static_cast<size_t>(n)) {
      const ssize_t m = read(b, right + got, static_cast<size_t>(n) - got);
      if (m <= 0) break;
      got += static_cast<size_t>(m);
    }
    if (got != static_cast<size_t>(n) || std::memcmp(left, right, got) != 0) same = false;
    if (n == 0) {
      char extra = 0;
      if (read(b, &extra, 1) != 0) same = false;
      break;
    }
  }
  if (same && fsync(b) != 0) same = false;
  if (a >= 0) close(a);
  if (b >= 0) close(b);
  return same;
}

}  // namespace dalwick::manager

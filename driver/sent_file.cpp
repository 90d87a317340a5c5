// The sent file's one descriptor and the sender's name for it.
#include "driver/sent_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dalwick::driver {
namespace {

std::string LastPart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<SentFile> SentFile::Open(const std::string& path, std::optional<int> handed,
                                       std::string& why) {
  platform::UniqueFd fd;
  if (handed) {
    fd.Reset(*handed);
    // Not the sender's until it is asked for: the adapter's own from here on.
    if (fcntl(fd.get(), F_SETFD, FD_CLOEXEC) != 0) {
      fd.Release();
      why = std::string("no file handed over: ") + std::strerror(errno);
      return std::nullopt;
    }
  } else {
    // Without waiting: a FIFO with no writer would hold a plain open for ever.
    fd.Reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
      why = std::strerror(errno);
      return std::nullopt;
    }
  }
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  // A FIFO or a device would hold the sender for ever, a folder has no bytes.
  const int mode = fcntl(fd.get(), F_GETFL);
  if (!S_ISREG(st.st_mode) || mode < 0 || (mode & O_ACCMODE) == O_WRONLY) {
    why = "not a regular file that can be read";
    return std::nullopt;
  }
  const std::string name = LastPart(path);
  if (name.empty() || name == "." || name == "..") {
    why = "no file name";
    return std::nullopt;
  }
  // The sender reads it as a plain file: blocking, from its start.
  fcntl(fd.get(), F_SETFL, mode & ~O_NONBLOCK);
  lseek(fd.get(), 0, SEEK_SET);
  return SentFile(std::move(fd), name, st);
}

SentFile::SentFile(platform::UniqueFd fd, std::string name, const struct stat& st)
    : fd_(std::move(fd)),
      name_(std::move(name)),
      size_(static_cast<std::uint64_t>(st.st_size)),
      device_(st.st_dev),
      inode_(st.st_ino) {}

SentFile::SentFile(SentFile&& other) noexcept
    : fd_(std::move(other.fd_)),
      name_(std::move(other.name_)),
      size_(other.size_),
      device_(other.device_),
      inode_(other.inode_),
      folder_(std::move(other.folder_)),
      senderPath_(std::move(other.senderPath_)) {
  other.folder_.reset();
  other.senderPath_.clear();
}

SentFile::~SentFile() = default;

const std::string& SentFile::SenderPath() {
  if (!senderPath_.empty() || !fd_) return senderPath_;
  if (!folder_) {
    std::optional<SenderFolder> made = SenderFolder::Make();
    if (!made) return senderPath_;
    folder_.emplace(std::move(*made));
  }
  senderPath_ = folder_->Link(name_, "/proc/self/fd/" + std::to_string(fd_.get()));
  return senderPath_;
}

}  // namespace dalwick::driver

// DALWICK.LOG with the logs rotated from it, read line by line, oldest first.
#include "manager/delivery_logs.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/delivery_log.h"
#include "common/text.h"

namespace dalwick::manager {
namespace {

// Finds the delivery log and its rotated forebears and hands out their lines as one stream.
// DeliveryLogFiles fixes the order of the paths, and the reader opens them one at a time with
// OpenNext. Next cuts lines out of a shared buffer whose unread bytes lie from begin_ to end_, and
// Fill moves those to the front and reads more behind them. The first failure is kept in problem_
// and ends the reading for good.
constexpr std::size_t kBlock = 1 << 16;

// The number of a rotated log's name ("DALWICK.LOG.3" or "dalwick.log.3.gz"
// is 3); nothing for any other name.
std::optional<long> RotationNumber(std::string_view entry, std::string_view logName) {
  // The length test comes first: it makes the index of the dot valid and ensures at least one
  // character after it. DALWICK.LOGGER.1 fails on the "G" where the dot should be.
  if (entry.size() <= logName.size() + 1 ||
      common::UpperCase(entry.substr(0, logName.size())) != common::UpperCase(logName) ||
      entry[logName.size()] != '.') {
    return std::nullopt;
  }
  std::string_view rest = entry.substr(logName.size() + 1);
  if (rest.size() > 3 && common::LowerCase(rest.substr(rest.size() - 3)) == ".gz") {
    rest.remove_suffix(3);
  }
  // At most nine digits, so that stol cannot overflow even a 32-bit long.
  if (rest.empty() || rest.size() > 9 ||
      !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return std::stol(std::string(rest));
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<std::string> DeliveryLogFiles(DosDisk& disk) {
  const std::string live = disk.HostPath(common::kDeliveryLogName);
  const std::string folder = FolderOf(live);
  // A bare log name gets no prefix, so the rotated names stay bare as well; the root folder gets a
  // single slash instead of two.
  const std::string prefix = folder == "." && live.find('/') == std::string::npos ? ""
                             : folder == "/"                                      ? "/"
                                                                                  : folder + "/";
  std::vector<std::pair<long, std::string>> rotated;
  // A folder that cannot be opened simply yields no rotated logs.
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      if (const auto number = RotationNumber(entry->d_name, NameOf(live))) {
        rotated.emplace_back(*number, prefix + entry->d_name);
      }
    }
    closedir(dir);
  }
  // The highest number is the oldest log; a plain and a gzip'd one of the
  // same number (a rotation half done) keep the plain one first.
  std::sort(rotated.begin(), rotated.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<std::string> files;
  for (auto& [number, path] : rotated) files.push_back(std::move(path));
  struct stat st {};
  // A log that exists but cannot be examined stays in the list, so that the reader meets the
  // failure and reports it.
  if (stat(live.c_str(), &st) == 0 || errno != ENOENT) files.push_back(live);
  return files;
}

DeliveryLogReader::DeliveryLogReader(std::vector<std::string> hostPaths)
    : paths_(std::move(hostPaths)), buffer_(kBlock) {}

DeliveryLogReader::~DeliveryLogReader() {
  if (file_ != nullptr) gzclose(file_);
}

bool DeliveryLogReader::OpenNext() {
  if (file_ != nullptr) {
    gzclose(file_);
    file_ = nullptr;
  }
  // Once a problem is set no further log is opened, so a gap in the deliveries is not passed over.
  if (!problem_.empty() || next_ == paths_.size()) return false;
  current_ = paths_[next_++];
  // Without waiting: a pipe in a log's place would hold the open for ever.
  const int fd = open(current_.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat st {};
  // The open descriptor is examined rather than the path, so the file tested is the very one that
  // is read.
  if (fd < 0 || fstat(fd, &st) != 0) {
    // The message is built before close, which may change errno.
    problem_ = NameOf(current_) + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    problem_ = NameOf(current_) + ": not a plain file";
    return false;
  }
  // zlib reads a file that is not gzip'd as it stands.
  file_ = gzdopen(fd, "rb");
  if (file_ == nullptr) {
    close(fd);
    problem_ = NameOf(current_) + ": " + std::strerror(ENOMEM);
    return false;
  }
  return true;
}

// Returns false both at the end of the log and on an error; only problem_ tells them apart.
// Offsets taken before the call are stale after it, because the unread bytes move to the front.
bool DeliveryLogReader::Fill() {
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  // Full even after the move means that one line fills the whole buffer, so it doubles, from 65536
  // to 131072 bytes at first.
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  const int got =
      gzread(file_, buffer_.data() + end_, static_cast<unsigned>(buffer_.size() - end_));
  if (got < 0) {
    int code = 0;
    const char* why = gzerror(file_, &code);
    // For Z_ERRNO the cause is in errno; otherwise zlib's own message is used.
    problem_ = NameOf(current_) + ": " + (code == Z_ERRNO ? std::strerror(errno) : why);
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  return got > 0;
}

bool DeliveryLogReader::Next(std::string& line) {
  for (;;) {
    if (file_ == nullptr && !OpenNext()) return false;
    std::size_t scanned = begin_;
    for (;;) {
      const void* lf = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned);
      if (lf != nullptr) {
        const std::size_t at =
            static_cast<std::size_t>(static_cast<const char*>(lf) - buffer_.data());
        line.assign(buffer_.data() + begin_, at - begin_);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        begin_ = at + 1;
        return true;
      }
      const std::size_t pending = end_ - begin_;
      if (!Fill()) break;
      // Only the new bytes are searched. With begin_ at 60000 and end_ at 65536, 5536 bytes are
      // pending; after Fill they start at 0 and the search goes on at 5536.
      scanned = begin_ + pending;
    }
    // After a read error the unfinished line is dropped, not handed out as if it were whole.
    if (!problem_.empty()) return false;
    // This log is read; its last line may lack its end.
    const bool unended = begin_ < end_;
    if (unended) {
      line.assign(buffer_.data() + begin_, end_ - begin_);
      if (!line.empty() && line.back() == '\r') line.pop_back();
    }
    // Emptied before the next log is opened, so that lines of two logs never run together.
    begin_ = end_ = 0;
    gzclose(file_);
    file_ = nullptr;
    if (unended) return true;
  }
}

}  // namespace dalwick::manager

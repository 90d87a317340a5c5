// Descriptors and FILE streams closed by their owner's scope, on every way out.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>

namespace dalwick::platform {

/// A file descriptor closed when it goes out of scope (-1: none).
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  /// Closes the descriptor held (if any) and holds `fd`.
  void Reset(int fd = -1);
  /// Gives the descriptor up without closing it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_ = -1;
};

/// The two ends of a pipe.
struct PipeEnds {
  UniqueFd read;
  UniqueFd write;
};
/// A pipe made with pipe2's `flags`; nullopt (errno says why) when none can be made.
std::optional<PipeEnds> MakePipe(int flags);

/// Closes a FILE stream.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
/// A FILE stream closed when it goes out of scope.
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace dalwick::platform

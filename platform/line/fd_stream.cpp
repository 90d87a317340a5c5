// The byte mechanics every line on descriptors shares.
#include "platform/line/fd_stream.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/signals.h"

namespace dalwick::platform {
namespace {

constexpr std::size_t kReadChunk = 512;
// A descriptor in blocking mode (the BBS's own handle, which the door must not
// switch) is written in pieces small enough that a line reported writable
// takes them without holding the door up.
constexpr std::size_t kBlockingWriteChunk = 256;
// A stalled send looks at the carrier this often.
constexpr std::chrono::milliseconds kSendSlice{1000};
// Bounds the flush of a line that keeps sending.
constexpr int kMaxDiscardReads = 64;

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool IsNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

int PollRetrying(pollfd* fds, nfds_t count, int timeoutMs) {
  int result;
  do {
    result = poll(fds, count, timeoutMs);
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

void FdStream::Attach(int in, int out) {
  IgnoreBrokenPipes();
  Detach();
  in_ = in;
  out_ = out;
  inIsSocket_ = in >= 0 && IsSocket(in);
  outIsSocket_ = out >= 0 && IsSocket(out);
  outNonBlocking_ = out >= 0 && IsNonBlocking(out);
}

void FdStream::Detach() {
  in_ = out_ = -1;
  inIsSocket_ = outIsSocket_ = outNonBlocking_ = false;
  hungUp_ = inputEnded_ = false;
  received_.clear();
  readPos_ = 0;
}

void FdStream::EndInput() {
  inputEnded_ = true;
  hungUp_ = true;
}

bool FdStream::Fill() {
  if (readPos_ < received_.size()) return true;
  received_.clear();
  readPos_ = 0;
  if (in_ < 0 || inputEnded_) return false;
  std::array<char, kReadChunk> buffer;
  ssize_t count;
  if (inIsSocket_) {
    do {
      count = recv(in_, buffer.data(), buffer.size(), MSG_DONTWAIT);
    } while (count < 0 && errno == EINTR);
  } else {
    // Read only what is there: the descriptor may be in blocking mode.
    pollfd p{in_, POLLIN, 0};
    if (PollRetrying(&p, 1, 0) <= 0) return false;
    if (p.revents & POLLNVAL) {
      EndInput();
      return false;
    }
    do {
      count = read(in_, buffer.data(), buffer.size());
    } while (count < 0 && errno == EINTR);
  }
  if (count > 0) {
    received_.assign(buffer.data(), static_cast<std::size_t>(count));
    return true;
  }
  if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  // End of file, or EIO from a terminal whose other side has gone.
  EndInput();
  return false;
}

bool FdStream::CheckHangUp() {
  if (hungUp_) return true;
  if (in_ < 0) return false;
  std::array<pollfd, 2> p{{{in_, POLLIN | POLLRDHUP, 0}, {out_, 0, 0}}};
  const nfds_t count = (out_ >= 0 && out_ != in_) ? 2 : 1;
  if (PollRetrying(p.data(), count, 0) < 0) return hungUp_;
  if (p[0].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) hungUp_ = true;
  if (count == 2 && (p[1].revents & (POLLHUP | POLLERR | POLLNVAL))) hungUp_ = true;
  // A file or /dev/null never hangs up; it just ends.
  if (!hungUp_ && (p[0].revents & POLLIN)) Fill();
  return hungUp_;
}

bool FdStream::HasInput() {
  return Fill();
}

int FdStream::TakeByte() {
  if (!Fill()) return -1;
  return static_cast<unsigned char>(received_[readPos_++]);
}

std::string FdStream::TakeHeld() {
  std::string held = received_.substr(readPos_);
  received_.clear();
  readPos_ = 0;
  return held;
}

void FdStream::DiscardInput() {
  received_.clear();
  readPos_ = 0;
  for (int i = 0; i < kMaxDiscardReads && Fill(); ++i) {
    received_.clear();
    readPos_ = 0;
  }
}

bool FdStream::Writable() {
  pollfd p{out_, POLLOUT, 0};
  return PollRetrying(&p, 1, 0) > 0 && (p.revents & POLLOUT) &&
         !(p.revents & (POLLERR | POLLHUP | POLLNVAL));
}

bool FdStream::WaitToDrain(std::chrono::steady_clock::time_point lastProgress) {
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const auto stalled = duration_cast<milliseconds>(std::chrono::steady_clock::now() - lastProgress);
  if (stalled >= stallLimit_) {
    hungUp_ = true;
    return false;
  }
  const milliseconds slice = std::min(kSendSlice, stallLimit_ - stalled);
  pollfd p{out_, POLLOUT, 0};
  const int ready = poll(&p, 1, static_cast<int>(slice.count()));
  if (ready < 0) return errno == EINTR;
  if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
    hungUp_ = true;
    return false;
  }
  if (ready == 0 && lineUp_ && !lineUp_()) return false;
  return true;
}

void FdStream::Send(std::string_view bytes) {
  if (out_ < 0 || hungUp_) return;
  auto lastProgress = std::chrono::steady_clock::now();
  while (!bytes.empty()) {
    ssize_t count;
    if (outIsSocket_) {
      count = send(out_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } else if (outNonBlocking_) {
      count = write(out_, bytes.data(), bytes.size());
    } else {
      if (!Writable()) {
        if (!WaitToDrain(lastProgress)) return;
        continue;
      }
      count = write(out_, bytes.data(), std::min(bytes.size(), kBlockingWriteChunk));
    }
    if (count > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(count));
      lastProgress = std::chrono::steady_clock::now();
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      // EPIPE, ECONNRESET, EIO: the caller is gone; what is left is dropped.
      hungUp_ = true;
      return;
    }
    if (!WaitToDrain(lastProgress)) return;
  }
}

}  // namespace dalwick::platform

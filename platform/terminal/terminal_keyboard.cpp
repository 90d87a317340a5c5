// Reads the sysop's terminal without waiting and decodes its keys.
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/terminal/terminal.h"

namespace dalwick::platform {

TerminalKeyboard::TerminalKeyboard(int fd, std::chrono::milliseconds escDelay)
    : fd_(fd), escDelay_(escDelay) {
  // One read can bring several keys; the waiter must see the ones already
  // decoded as well as the terminal, so it waits on both through one epoll.
  UniqueFd epoll(epoll_create1(EPOLL_CLOEXEC));
  UniqueFd queuedFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  epoll_event terminal{};
  terminal.events = EPOLLIN;
  terminal.data.fd = fd_;
  epoll_event queued{};
  queued.events = EPOLLIN;
  queued.data.fd = queuedFd.get();
  // Without them the keyboard waits on the terminal alone.
  if (!epoll || !queuedFd || epoll_ctl(epoll.get(), EPOLL_CTL_ADD, fd_, &terminal) != 0 ||
      epoll_ctl(epoll.get(), EPOLL_CTL_ADD, queuedFd.get(), &queued) != 0) {
    return;
  }
  epollFd_ = std::move(epoll);
  queuedFd_ = std::move(queuedFd);
}

TerminalKeyboard::~TerminalKeyboard() = default;

int TerminalKeyboard::WaitHandle() const {
  if (released_ || (closed_ && next_.empty())) return -1;
  return epollFd_ ? epollFd_.get() : fd_;
}

bool TerminalKeyboard::ReadAvailable(std::chrono::milliseconds wait) {
  bool any = false;
  int timeout = static_cast<int>(wait.count());
  while (!closed_) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = poll(&p, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[256];
    const ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      // The terminal hung up: no more keys, and nothing to wait on.
      closed_ = true;
      if (epollFd_) epoll_ctl(epollFd_.get(), EPOLL_CTL_DEL, fd_, nullptr);
      break;
    }
    decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    any = true;
    timeout = 0;
  }
  return any;
}

void TerminalKeyboard::SignalQueued() {
  if (!queuedFd_) return;
  std::uint64_t count = 0;
  // Clear the count, then set it again while a decoded key or the start of
  // a sequence (a lone Esc, whose wait the next ReadKey does) is held here.
  while (read(queuedFd_.get(), &count, sizeof count) < 0 && errno == EINTR) {
  }
  if (next_.empty() && !decoder_.Pending()) return;
  count = 1;
  while (write(queuedFd_.get(), &count, sizeof count) < 0 && errno == EINTR) {
  }
}

std::string TerminalKeyboard::ReadKey() {
  if (released_) return "";
  std::string key;
  if (next_.empty()) {
    ReadAvailable(std::chrono::milliseconds(0));
    next_ = decoder_.Next();
    if (next_.empty() && decoder_.Pending()) {
      // Part of a sequence came: give the rest a moment, then take what is
      // there (a lone Esc, or Esc and a letter for an Alt key).
      ReadAvailable(escDelay_);
      next_ = decoder_.Next();
      if (next_.empty() && decoder_.Pending()) {
        decoder_.Flush();
        next_ = decoder_.Next();
      }
    }
  }
  key = std::move(next_);
  next_ = decoder_.Next();
  SignalQueued();
  return key;
}

void TerminalKeyboard::Discard() {
  ReadAvailable(std::chrono::milliseconds(0));
  decoder_.Flush();
  while (!decoder_.Next().empty()) {
  }
  next_.clear();
  SignalQueued();
}

}  // namespace dalwick::platform

// A protocol driver on a line with filters.
#include "platform/line/transfer_relay.h"

#include <array>
#include <cerrno>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dalwick::platform {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Reads what is there: >0 bytes, 0 at the end, -1 when nothing waits now.
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return -1;
    return 0;  // a reset or an I/O error ends the stream like an end of file
  }
}

// Writes as much of `pending` as the descriptor takes now; false once it is dead.
bool WriteSome(int fd, bool socket, std::string& pending, std::size_t& from) {
  while (from < pending.size()) {
    const std::size_t size = std::min(pending.size() - from, kChunk);
    const ssize_t n = socket ? send(fd, pending.data() + from, size, MSG_DONTWAIT | MSG_NOSIGNAL)
                             : write(fd, pending.data() + from, size);
    if (n > 0) {
      from += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
  pending.clear();
  from = 0;
  return true;
}

std::chrono::milliseconds Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

TransferRelay::TransferRelay(int lineIn, int lineOut, LineFilter& filters, Held held)
    : lineIn_(lineIn), lineOut_(lineOut), filters_(filters), held_(std::move(held)) {
  std::array<int, 2> pair{-1, -1};
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair.data()) != 0) return;
  relayEnd_.Reset(pair[0]);
  driverEnd_.Reset(pair[1]);
  filters_.SetTransfer(true);
  thread_ = std::thread([this] { Run(); });
}

TransferRelay::~TransferRelay() {
  Finish();
}

void TransferRelay::Finish() {
  driverEnd_.Reset();
  if (thread_.joinable()) thread_.join();
  relayEnd_.Reset();
  filters_.SetTransfer(false);
}

void TransferRelay::Run() {
  const bool lineIsSocket = IsSocket(lineOut_);
  std::string toLine, toDriver;
  std::size_t toLineFrom = 0, toDriverFrom = 0;
  toDriver = std::move(held_.data);
  if (!held_.raw.empty()) {
    LineReceived received = filters_.Receive(held_.raw, Now());
    toDriver += received.data;
    toLine = std::move(received.replies);
  }
  held_ = {};
  bool driverOpen = true;  // the driver may still send
  bool lineOpen = true;    // the caller may still send
  bool lineDead = false;   // the caller is gone: what the driver sends goes nowhere
  static thread_local std::array<char, kChunk> buffer;
  while (driverOpen || (!toLine.empty() && !lineDead)) {
    // Each direction reads only once what it read before has been passed on,
    // so a slow side holds the other back instead of filling memory.
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    const short driverEvents = static_cast<short>((driverOpen && toLine.empty() ? POLLIN : 0) |
                                                  (!toDriver.empty() ? POLLOUT : 0));
    fds[count++] = {relayEnd_.get(), driverEvents, 0};
    const short lineInEvents = lineOpen && toDriver.empty() ? POLLIN : 0;
    const short lineOutEvents = !toLine.empty() && !lineDead ? POLLOUT : 0;
    if (lineIn_ == lineOut_) {
      fds[count++] = {lineIn_, static_cast<short>(lineInEvents | lineOutEvents), 0};
    } else {
      fds[count++] = {lineIn_, lineInEvents, 0};
      fds[count++] = {lineOut_, lineOutEvents, 0};
    }
    if (poll(fds.data(), count, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    const short driverReady = fds[0].revents;
    const short lineInReady = fds[1].revents;
    const short lineOutReady = lineIn_ == lineOut_ ? fds[1].revents : fds[2].revents;

    if (driverReady & (POLLIN | POLLHUP | POLLERR)) {
      if (driverOpen && toLine.empty()) {
        const ssize_t n = ReadSome(relayEnd_.get(), buffer.data(), buffer.size());
        if (n > 0) {
          toLine = filters_.Send(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        } else if (n == 0) {
          driverOpen = false;
        }
      }
    }
    if (!toDriver.empty() && (driverReady & (POLLOUT | POLLERR | POLLHUP))) {
      if (!WriteSome(relayEnd_.get(), true, toDriver, toDriverFrom)) {
        toDriver.clear();
        toDriverFrom = 0;
      }
    }
    if (lineOpen && toDriver.empty() && (lineInReady & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ReadSome(lineIn_, buffer.data(), buffer.size());
      if (n > 0) {
        LineReceived received =
            filters_.Receive(std::string_view(buffer.data(), static_cast<std::size_t>(n)), Now());
        toDriver = std::move(received.data);
        toLine += received.replies;
        if (!toDriver.empty() && !WriteSome(relayEnd_.get(), true, toDriver, toDriverFrom)) {
          toDriver.clear();
        }
      } else if (n == 0) {
        // The caller hung up: the driver's input ends, and it will give up.
        lineOpen = false;
        shutdown(relayEnd_.get(), SHUT_WR);
      }
    }
    if (!toLine.empty() && !lineDead && (lineOutReady & (POLLOUT | POLLERR | POLLHUP))) {
      if (!WriteSome(lineOut_, lineIsSocket, toLine, toLineFrom)) lineDead = true;
    }
    if (lineDead) {
      toLine.clear();
      toLineFrom = 0;
      if (lineOpen) {
        lineOpen = false;
        shutdown(relayEnd_.get(), SHUT_WR);
      }
    }
  }
}

}  // namespace dalwick::platform

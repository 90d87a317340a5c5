// Waiting on the caller's line and the sysop's keyboard together, asleep.
#include "platform/line/poll_waiter.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <poll.h>

#include "platform/base/signals.h"

namespace dalwick::platform {
namespace {

// The handle to wait on, or -1: one that hung up before is skipped.
int Watched(int handle, int& deadFd) {
  if (handle != deadFd) deadFd = -1;
  return handle == deadFd ? -1 : handle;
}

}  // namespace

void PollWaiter::Wait(std::chrono::milliseconds limit) {
  // The extra source's waiting work (a viewer's frame) waits for a quiet
  // moment: the caller's bytes and keys always come first.
  if (extra_ != nullptr && extra_->WorkWaiting()) {
    limit = std::min(limit, std::chrono::milliseconds(1));
  }
  const bool input = WaitOn(limit);
  if (extra_ == nullptr) return;
  if (!input) extra_->Quiet();
  extra_->Service();
}

bool PollWaiter::WaitForLine(std::chrono::milliseconds limit) {
  const int lineFd = line_.WaitHandle();
  if (lineFd < 0) return false;
  // What the door sent goes out first; a caller already gone, or bytes the
  // line holds already (the descriptor would not wake for them), end the
  // pause at once.
  if (line_.CarrierLost() || line_.CharAvailable()) return true;
  // A pause is a quiet moment: the viewer's held frame goes now, after the caller's bytes.
  if (extra_ != nullptr) extra_->Quiet();
  // The caller's bytes wake it so that the pause reads them: a line left
  // unread fills up, and a hang-up behind it would never arrive.
  // SIGTERM or SIGINT ends the visit as a hang-up does, and wakes it as one.
  pollfd p[2] = {{lineFd, POLLIN | POLLRDHUP, 0}, {EndingSignalHandle(), POLLIN, 0}};
  if (poll(p, 2, static_cast<int>(limit.count())) < 0 && errno != EINTR) return false;
  return true;
}

bool PollWaiter::WaitOn(std::chrono::milliseconds limit) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + limit;
  // What the door sent goes out before it sleeps, and input the line holds
  // already (read while it looked for a hang-up) is no reason to sleep: the
  // descriptor would not wake for it.
  if (line_.CharAvailable()) return true;
  std::array<pollfd, 4> fds{};
  std::array<int*, 4> deadOf{};
  nfds_t count = 0;
  const int lineFd = Watched(line_.WaitHandle(), deadLineFd_);
  const int keyboardFd = Watched(keyboard_.WaitHandle(), deadKeyboardFd_);
  if (lineFd >= 0) {
    fds[count] = {lineFd, POLLIN, 0};
    deadOf[count++] = &deadLineFd_;
  }
  if (keyboardFd >= 0 && keyboardFd != lineFd) {
    fds[count] = {keyboardFd, POLLIN, 0};
    deadOf[count++] = &deadKeyboardFd_;
  }
  if (const int extraFd = extra_ != nullptr ? extra_->WaitHandle() : -1; extraFd >= 0) {
    fds[count] = {extraFd, POLLIN, 0};
    deadOf[count++] = nullptr;
  }
  // SIGTERM or SIGINT ends the visit as a hang-up does, and wakes it as one.
  if (const int endFd = EndingSignalHandle(); endFd >= 0) {
    fds[count] = {endFd, POLLIN, 0};
    deadOf[count++] = nullptr;
  }
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    const int ready = poll(fds.data(), count, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    bool input = false;
    for (nfds_t i = 0; i < count; ++i) {
      // A hang-up wakes the loop once; the line reports it as carrier loss,
      // and what was sent before it is still read on the loop's next passes.
      if (deadOf[i] != nullptr && (fds[i].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        *deadOf[i] = fds[i].fd;
      }
      if (deadOf[i] != nullptr && fds[i].revents != 0) input = true;
      if (fds[i].fd == EndingSignalHandle() && fds[i].revents != 0) input = true;
    }
    return input;
  }
}

}  // namespace dalwick::platform

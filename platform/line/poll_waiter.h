// Waiting on the caller's line and the sysop's keyboard together, asleep.
#pragma once

#include <chrono>

#include "platform/keys/keyboard.h"
#include "platform/line/line.h"
#include "platform/line/waiter.h"

namespace dalwick::platform {

/// Sleeps in poll() on the line's and the keyboard's wait handles until
/// either has input (or a hang-up) or the limit passes. A handle that has
/// reported a hang-up and still stands there is not waited on again, so a
/// dead descriptor never turns the input loop into a busy loop. An `extra`
/// source (the attach socket) wakes it too and is served after every wait.
class PollWaiter : public InputWaiter {
 public:
  PollWaiter(Line& line, Keyboard& keyboard, WaitSource* extra = nullptr)
      : line_(line), keyboard_(keyboard), extra_(extra) {}
  void Wait(std::chrono::milliseconds limit) override;
  bool WaitForLine(std::chrono::milliseconds limit) override;
  WaitSource* SideWork() override { return extra_; }

 private:
  // True when the line or the keyboard woke it.
  bool WaitOn(std::chrono::milliseconds limit);

  Line& line_;
  Keyboard& keyboard_;
  WaitSource* extra_;
  int deadLineFd_ = -1;
  int deadKeyboardFd_ = -1;
};

}  // namespace dalwick::platform

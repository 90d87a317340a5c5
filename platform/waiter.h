// Blocking until the caller or the sysop types, or a time-out passes.
#pragma once

#include <chrono>

namespace dalwick::platform {

/// Waits on the line and the keyboard together; the input loop calls it
/// between passes so that a door at a prompt uses no measurable CPU.
class InputWaiter {
 public:
  virtual ~InputWaiter() = default;
  /// Returns when input (or a hang-up) waits on either side, or after at most `limit`.
  virtual void Wait(std::chrono::milliseconds limit) = 0;
};

}  // namespace dalwick::platform

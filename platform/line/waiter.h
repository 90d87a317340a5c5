// Blocking until the caller or the sysop types, or a time-out passes.
#pragma once

#include <chrono>

namespace dalwick::platform {

class WaitSource;

/// Waits on the line and the keyboard together; the input loop calls it
/// between passes so that a door at a prompt uses no measurable CPU.
class InputWaiter {
 public:
  virtual ~InputWaiter() = default;
  /// Returns when input (or a hang-up) waits on either side, or after at most `limit`.
  virtual void Wait(std::chrono::milliseconds limit) = 0;
  /// Sleeps up to `limit`, woken early only by the caller's line: a received
  /// byte or a hang-up (the sysop's keys wait). False when this waiter cannot
  /// watch the line: the caller then sleeps on its clock.
  virtual bool WaitForLine(std::chrono::milliseconds limit) {
    (void)limit;
    return false;
  }
  /// What else this wait serves (the attach socket), for a wait the door
  /// does elsewhere (while a protocol driver runs); nullptr when nothing.
  virtual WaitSource* SideWork() { return nullptr; }
};

/// Something else the wait wakes for and then serves (the attach socket).
class WaitSource {
 public:
  virtual ~WaitSource() = default;
  /// A descriptor readable while the source has work; -1 if none.
  virtual int WaitHandle() const = 0;
  /// Does the work without waiting.
  virtual void Service() = 0;
  /// True when work waits for a quiet moment: the wait then sleeps at most a
  /// millisecond, and calls Quiet when nothing came meanwhile.
  virtual bool WorkWaiting() const { return false; }
  /// The door had a quiet moment (its wait ran out with no input).
  virtual void Quiet() {}
};

}  // namespace dalwick::platform

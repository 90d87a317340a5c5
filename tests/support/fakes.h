// In-memory stand-ins for the platform: a scripted caller, a scripted sysop,
// a clock that moves only when told, and a process runner that records.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/diagnostics.h"
#include "platform/keys/keyboard.h"
#include "platform/line/line.h"
#include "platform/line/line_filter.h"
#include "platform/line/waiter.h"
#include "platform/process/process.h"

namespace dalwick::testing {

/// A clock that stands still until Advance or Sleep moves it.
/// Keeps the one-line messages said to it.
struct FakeMessages : platform::Diagnostics {
  void Say(std::string_view message) override { lines.emplace_back(message); }
  std::vector<std::string> lines;
};

class FakeClock : public platform::Clock {
 public:
  FakeClock() = default;
  /// Starts at the given time of day on 12-21-1993.
  FakeClock(int hour, int minute, int second);
  platform::LocalTime Now() const override;
  std::chrono::milliseconds Monotonic() const override { return monotonic_; }
  void Sleep(std::chrono::milliseconds duration) override { Advance(duration); }
  /// Time passing: the wall clock and the monotonic count move on together.
  void Advance(std::chrono::milliseconds duration);
  /// The wall clock set (a clock step); the monotonic count stays.
  void Set(const platform::LocalTime& t);
  /// The wall clock stepped by `step` (back when negative, across midnight
  /// either way); the monotonic count stays.
  void Step(std::chrono::milliseconds step);
  /// Total time slept through Sleep.
  std::chrono::milliseconds slept{0};

 private:
  void MoveWall(std::int64_t ms);

  std::int64_t msOfDay_ = 12 * 3600 * 1000LL;
  platform::LocalTime date_{1993, 12, 21, 0, 0, 0, 0};
  std::chrono::milliseconds monotonic_{0};
  friend class FakeWaiter;
};

/// A caller: what it will type, what it has received, and whether it hung up.
class FakeLine : public platform::Line {
 public:
  std::string Open(const platform::LineChoice& choice, const platform::LineModes& modes) override;
  void Close() override {
    ++closes;
    open = false;
  }
  void SendString(std::string_view bytes) override;
  bool CharAvailable() override { return !pending.empty(); }
  int ReadChar() override;
  void FlushInput() override {
    pending.clear();
    ++flushes;
  }
  bool CarrierLost() override { return carrierLost; }
  int WaitHandle() const override { return -1; }
  platform::ChildHandles StartTransfer() override { return {}; }

  /// Queues bytes the caller types.
  void Type(std::string_view keys) { pending.insert(pending.end(), keys.begin(), keys.end()); }

  std::string received;            // everything sent to the caller, in order
  std::vector<std::string> sends;  // one entry per SendString
  std::deque<char> pending;        // typed but not yet read
  bool carrierLost = false;
  bool open = false;
  int opens = 0, closes = 0, flushes = 0;
  std::string openFailure;  // what Open answers: "" for a usable line
  platform::LineChoice lastChoice;
  platform::LineModes lastModes;
  /// The line's filters, for start-up's UTF-8 terminal (a SessionContext's
  /// lineFilters); the fake's bytes do not go through them.
  platform::LineFilters filters;
};

/// The sysop's keyboard: keys queued in advance ("\0" + scan code for extended keys).
class FakeKeyboard : public platform::Keyboard {
 public:
  std::string ReadKey() override;
  int WaitHandle() const override { return -1; }
  void Press(std::string key) { keys.push_back(std::move(key)); }
  void PressExtended(platform::Scan scan) { keys.push_back(platform::ExtendedKey(scan)); }
  bool HungUp() const override { return hungUp && keys.empty(); }
  std::deque<std::string> keys;
  bool hungUp = false;  // the sysop's terminal has gone
};

/// Waiting moves the fake clock on by the limit; a hook may type meanwhile,
/// so a script can act at a given moment of a visit.
class FakeWaiter : public platform::InputWaiter {
 public:
  explicit FakeWaiter(FakeClock& clock) : clock_(clock) {}
  void Wait(std::chrono::milliseconds limit) override;
  /// Called on every wait with the number of waits so far.
  std::function<void(int)> onWait;
  int waits = 0;

 private:
  FakeClock& clock_;
};

/// Records the command lines it is asked to run and answers with a set status.
class FakeProcessRunner : public platform::ProcessRunner {
 public:
  int Run(const std::vector<std::string>& argv, platform::ChildHandles io) override;
  /// Records the command, hands `errorLines` to the run's line handler, and
  /// ends as `exitStatus` (or onRun) says; `startError` makes it not start.
  platform::DriverOutcome RunDriver(const platform::DriverRun& run) override;
  std::vector<std::vector<std::string>> commandsRan;
  std::vector<std::string> environments;
  std::vector<std::string> errorLines;
  int startError = 0;
  bool hungUp = false;
  int exitStatus = 0;
  /// Runs instead of the program, if set; its result is the exit status.
  std::function<int(const std::vector<std::string>&)> onRun;
};

}  // namespace dalwick::testing

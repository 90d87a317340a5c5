// In-memory stand-ins for the platform.
#include "tests/support/fakes.h"

namespace dalwick::testing {

FakeClock::FakeClock(int hour, int minute, int second)
    : msOfDay_((hour * 3600LL + minute * 60 + second) * 1000) {}

// Now splits the milliseconds of the day from the smallest unit up: 45005000 gives 12:30:05. The
// hour needs no modulo because MoveWall keeps the count below one day.
platform::LocalTime FakeClock::Now() const {
  platform::LocalTime t = date_;
  std::int64_t ms = msOfDay_;
  t.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  t.second = static_cast<int>(ms % 60);
  ms /= 60;
  t.minute = static_cast<int>(ms % 60);
  t.hour = static_cast<int>(ms / 60);
  return t;
}

void FakeClock::Advance(std::chrono::milliseconds duration) {
  slept += duration;
  monotonic_ += duration;
  MoveWall(duration.count());
}

void FakeClock::Step(std::chrono::milliseconds step) {
  MoveWall(step.count());
}

// Keeps msOfDay_ from 0 to just under a day, moving the date's day with it: one second past
// midnight, a step of -2000 gives -1000, then 86399000 on the day before.
void FakeClock::MoveWall(std::int64_t ms) {
  // Good enough for tests that cross one midnight either way.
  constexpr std::int64_t kDay = 24 * 3600 * 1000LL;
  msOfDay_ += ms;
  while (msOfDay_ >= kDay) {
    msOfDay_ -= kDay;
    ++date_.day;
  }
  while (msOfDay_ < 0) {
    msOfDay_ += kDay;
    --date_.day;
  }
}

void FakeClock::Set(const platform::LocalTime& t) {
  // The time fields copied here go stale as the clock moves, but Now overwrites them from
  // msOfDay_.
  date_ = t;
  msOfDay_ = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

std::string FakeLine::Open(const platform::LineChoice& choice, const platform::LineModes& modes) {
  ++opens;
  open = true;
  lastChoice = choice;
  lastModes = modes;
  return openFailure;
}

void FakeLine::SendString(std::string_view bytes) {
  sends.emplace_back(bytes);
  received.append(bytes);
}

int FakeLine::ReadChar() {
  if (pending.empty()) return 0;
  // Through unsigned char, bytes from 128 up stay positive.
  const auto c = static_cast<unsigned char>(pending.front());
  pending.pop_front();
  return c;
}

std::string FakeKeyboard::ReadKey() {
  if (keys.empty()) return {};
  std::string key = std::move(keys.front());
  keys.pop_front();
  return key;
}

void FakeWaiter::Wait(std::chrono::milliseconds limit) {
  ++waits;
  // Moved directly rather than through Advance, so waiting does not count in slept. The hook runs
  // afterwards and sees the later time.
  clock_.monotonic_ += limit;
  clock_.MoveWall(limit.count());
  if (onWait) onWait(waits);
}

int FakeProcessRunner::Run(const std::vector<std::string>& argv, platform::ChildHandles) {
  commandsRan.push_back(argv);
  return onRun ? onRun(argv) : exitStatus;
}

platform::DriverOutcome FakeProcessRunner::RunDriver(const platform::DriverRun& run) {
  environments.insert(environments.end(), run.environment.begin(), run.environment.end());
  // A failed start still records its command and environment, but reaches neither the error lines
  // nor onRun.
  if (startError != 0) {
    commandsRan.push_back(run.argv);
    return {.status = -1, .startError = startError};
  }
  for (const std::string& line : errorLines) {
    if (run.onErrorLine) run.onErrorLine(line);
  }
  // Run records the command on this path.
  return {.status = Run(run.argv, run.io), .hungUp = hungUp};
}

}  // namespace dalwick::testing

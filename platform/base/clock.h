// The one clock of a program: time of day, date and sleeping.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace dalwick::platform {

/// A broken-down local time.
struct LocalTime {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

/// Wall-clock time, a monotonic count and sleeping; tests use FakeClock, where
/// time only moves when told.
class Clock {
 public:
  virtual ~Clock() = default;
  /// The wall clock: what is shown and written (it may be stepped by a time
  /// server or the end of summer time).
  virtual LocalTime Now() const = 0;
  /// Time since an arbitrary start that never steps: for what has elapsed.
  virtual std::chrono::milliseconds Monotonic() const = 0;
  /// Sleeps (never spins); a fake clock just moves on.
  virtual void Sleep(std::chrono::milliseconds duration) = 0;
};

/// Seconds since midnight (hours x 3600 + minutes x 60 + seconds).
std::int32_t SecondsOfDay(const Clock& clock);
/// Minute of the day (hours x 60 + minutes).
int MinuteOfDay(const Clock& clock);
/// The date as MM-DD-YYYY.
std::string DateText(const LocalTime& t);
/// The time as HH:MM:SS.
std::string TimeText(const LocalTime& t);
/// The time as HH:MM.
std::string HourMinuteText(const LocalTime& t);
/// The BIOS timer tick count since midnight (18.2 ticks a second).
std::int32_t TimerTicks(const LocalTime& t);

/// The host's clock.
class SystemClock : public Clock {
 public:
  LocalTime Now() const override;
  std::chrono::milliseconds Monotonic() const override;
  void Sleep(std::chrono::milliseconds duration) override;
};

}  // namespace dalwick::platform

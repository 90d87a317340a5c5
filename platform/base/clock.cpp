// The one clock of a program: time of day, date and sleeping.
#include "platform/base/clock.h"

#include <ctime>
#include <thread>

#include <sys/time.h>

namespace dalwick::platform {
namespace {

// Keeps the last two digits and pads on the left, so 7 gives "07" and 1993 would give "93".
std::string TwoDigits(int value) {
  std::string text = std::to_string(value % 100);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

std::int32_t SecondsOfDay(const Clock& clock) {
  const LocalTime t = clock.Now();
  return t.hour * 3600 + t.minute * 60 + t.second;
}

int MinuteOfDay(const Clock& clock) {
  const LocalTime t = clock.Now();
  return t.hour * 60 + t.minute;
}

std::string DateText(const LocalTime& t) {
  return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + std::to_string(t.year);
}

std::string TimeText(const LocalTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string HourMinuteText(const LocalTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute);
}

std::int32_t TimerTicks(const LocalTime& t) {
  // The 1000LL makes the sum 64 bits wide, which the next line needs: the last millisecond of a
  // day, 86399999, times 182 is 15724799818, far beyond 32 bits. Divided by 10000 it is 1572479,
  // which fits the result again.
  const std::int64_t ms = (t.hour * 3600 + t.minute * 60 + t.second) * 1000LL + t.millisecond;
  return static_cast<std::int32_t>(ms * 182 / 10000);
}

LocalTime SystemClock::Now() const {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  std::tm tm{};
  localtime_r(&tv.tv_sec, &tm);
  // The C library counts years from 1900 and months from 0, so 93 and 11 become 1993 and 12;
  // microseconds are cut, not rounded, to milliseconds.
  return LocalTime{tm.tm_year + 1900,
                   tm.tm_mon + 1,
                   tm.tm_mday,
                   tm.tm_hour,
                   tm.tm_min,
                   tm.tm_sec,
                   static_cast<int>(tv.tv_usec / 1000)};
}

std::chrono::milliseconds SystemClock::Monotonic() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

void SystemClock::Sleep(std::chrono::milliseconds duration) {
  // A zero or negative duration, as from a deadline already past, returns at once.
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

}  // namespace dalwick::platform

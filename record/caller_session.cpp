// The caller session record: the numeric conversions and the time update.
#include "record/caller_session.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace dalwick::record {

int TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t value = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), kLimit);
    ++i;
  }
  // A fraction rounds the number: "2.5" is 3, "2.49" is 2.
  if (i + 1 < text.size() && text[i] == '.' &&
      std::isdigit(static_cast<unsigned char>(text[i + 1])) && text[i + 1] >= '5') {
    value = std::min<std::int64_t>(value + 1, kLimit);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                   std::numeric_limits<std::int32_t>::max()));
}

int TextToNumber16(std::string_view text) {
  return std::clamp<int>(TextToNumber(text), std::numeric_limits<std::int16_t>::min(),
                         std::numeric_limits<std::int16_t>::max());
}

int LoginMinuteOf(std::string_view hhmm) {
  // Hours are the first two characters, minutes the last two of the first
  // five, so a one-digit hour ("9:05") still gives its minutes.
  const std::string_view time = hhmm.substr(0, 5);
  const std::string_view hours = time.substr(0, 2);
  const std::string_view minutes =
      time.size() >= 4 ? time.substr(time.size() - 2) : std::string_view{};
  return TextToNumber(hours) * 60 + TextToNumber(minutes);
}

void UpdateSessionTime(CallerSession& s, int minuteOfDay) {
  int now = minuteOfDay;
  if (now < s.doorStartMinute) now += 1440;
  s.minutesInDoor = now - s.doorStartMinute;
  int used = now - s.loginMinute;
  if (used < 0) used += 1440;
  s.minutesUsed = used;
  const int left = s.minutesLeft - s.sysopTimeAdjust - s.minutesInDoor;
  // Never below 0, and no more than the BBS's 16-bit fields hold.
  s.timeLeft = std::clamp(left, 0, 32767);
}

}  // namespace dalwick::record

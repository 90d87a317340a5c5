// The caller session record: numbers from texts and the time update.
#include "record/caller_session.h"

#include <gtest/gtest.h>

namespace dalwick::record {
namespace {

TEST(TextToNumber, TakesTheLeadingNumber) {
  const struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"4", 4},
      {" 4", 4},
      {"04", 4},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"-7", -7},
      {"2.5", 3},
      {"2.49", 2},
      {"-2.5", -3},
      {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TextToNumber(c.text), c.value);
  }
  EXPECT_EQ(TextToNumber16("70000"), 32767);
}

TEST(UpdateSessionTime, CountsAcrossMidnight) {
  CallerSession s;
  s.doorStartMinute = 23 * 60 + 58;
  s.loginMinute = 23 * 60 + 50;
  s.minutesLeft = 60;
  UpdateSessionTime(s, 3);  // 00:03
  EXPECT_EQ(s.minutesInDoor, 5);
  EXPECT_EQ(s.minutesUsed, 13);
  EXPECT_EQ(s.timeLeft, 55);
}

TEST(UpdateSessionTime, LoginLaterThanTheClockAddsADay) {
  CallerSession s;
  s.doorStartMinute = 10;
  s.loginMinute = 23 * 60;
  UpdateSessionTime(s, 12);
  EXPECT_EQ(s.minutesUsed, 12 - 23 * 60 + 1440);
}

TEST(UpdateSessionTime, SysopTimeAndTheFloor) {
  CallerSession s;
  s.minutesLeft = 10;
  s.sysopTimeAdjust = -15;
  UpdateSessionTime(s, 0);
  EXPECT_EQ(s.timeLeft, 25);
  s.sysopTimeAdjust = 20;
  UpdateSessionTime(s, 0);
  EXPECT_EQ(s.timeLeft, 0);
  // Time given on top of the most a drop file can say stays the most, never negative.
  s.minutesLeft = 32767;
  s.sysopTimeAdjust = -5;
  UpdateSessionTime(s, 0);
  EXPECT_EQ(s.timeLeft, 32767);
}

TEST(LoginMinuteOf, HoursAndMinutes) {
  EXPECT_EQ(LoginMinuteOf("13:45"), 13 * 60 + 45);
  EXPECT_EQ(LoginMinuteOf("9:05"), 9 * 60 + 5);
  EXPECT_EQ(LoginMinuteOf("13:45:59"), 13 * 60 + 45);
  // An hour alone is that hour's first minute, not the hour read twice.
  EXPECT_EQ(LoginMinuteOf("9"), 9 * 60);
  EXPECT_EQ(LoginMinuteOf("12"), 12 * 60);
  EXPECT_EQ(LoginMinuteOf(""), 0);
}

}  // namespace
}  // namespace dalwick::record

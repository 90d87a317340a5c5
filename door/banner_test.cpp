// The greeting by the hour, and the banner's frames and size.
#include "door/banner.h"

#include <gtest/gtest.h>

namespace dalwick::door {
namespace {

TEST(GreetingText, ByTheHour) {
  struct Case {
    int hour;
    std::string text;
  } cases[] = {{11, "Good Morning, "}, {12, "Good Afternoon, "}, {17, "Good Afternoon, "},
               {18, "Good Evening, "}, {0, "Good Morning, "},    {23, "Good Evening, "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    EXPECT_EQ(GreetingText(c.hour, "  John"), c.text + "John!  Welcome To.....");
  }
}

TEST(BannerLines, SixteenFramedLinesOf67) {
  const auto& lines = BannerLines();
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 67u);
  EXPECT_EQ(lines[0], "\xDA" + std::string(65, '\xC4') + "\xBF");
  EXPECT_EQ(lines[15], "\xC0" + std::string(65, '\xC4') + "\xD9");
  EXPECT_EQ(lines[3].substr(0, 4), "\xB3\xBA\xBA\xD5");
  EXPECT_EQ(lines[12].substr(63), "\xBE\xBA\xBA\xB3");
  for (int i = 4; i <= 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].substr(0, 4), "\xB3\xBA\xBA\xB3");
    EXPECT_EQ(lines[i].substr(63), "\xB3\xBA\xBA\xB3");
  }
  // Five rows of letter faces with their shadow, then the bottom shadow alone.
  for (int i = 5; i <= 9; ++i) EXPECT_NE(lines[i].find('\xB1'), std::string::npos);
  EXPECT_EQ(lines[10].find('\xB1'), std::string::npos);
  EXPECT_NE(lines[10].find('\xDF'), std::string::npos);
  EXPECT_EQ(lines[5].substr(4, 2), "  ");
}

}  // namespace
}  // namespace dalwick::door

// DOOR32.SYS as hosts write it: the fields of each quirk (stdio callers with
// comm type 0, handles of 0 and -1, seconds for minutes, short files, an
// empty real name), and the time left the only line that goes back changed.
#include <gtest/gtest.h>

#include "dropfile/codec_rig.h"
#include "dropfile/dropfile_text.h"
#include "dropfile/record_fields_rig.h"

namespace dalwick::dropfile {
namespace {

using testing::Fixture;
using testing::MemoryFiles;

constexpr platform::LocalTime kNow{.year = 2026, .month = 12, .day = 24, .hour = 14, .minute = 30};

record::CallerSession Decoded(const std::string& bytes) {
  MemoryFiles node;
  node.files["DOOR32.SYS"] = bytes;
  auto decoded = testing::DecodeFrom(node, "DOOR32.SYS", kNow);
  EXPECT_TRUE(std::holds_alternative<record::CallerSession>(decoded));
  return std::holds_alternative<record::CallerSession>(decoded)
             ? std::get<record::CallerSession>(decoded)
             : record::CallerSession{};
}

TEST(Door32Sys, TakesEachHostsFileAsItMeansIt) {
  const struct {
    const char* fixture;
    std::map<std::string, std::string> fields;
  } cases[] = {
      {"door32_telnet_crlf.sys",  // a telnet socket handed over as handle 5
       {{"dropFileType", "11"},
        {"commType", "2"},
        {"commHandle", "5"},
        {"connectSpeed", "38400"},
        {"comPort", "1"},
        {"hostSoftware", "Mystic BBS 1.12 A47"},
        {"userRecordNumber", "12"},
        {"userName", "John Smith"},
        {"alias", "Johnny"},
        {"securityLevel", "110"},
        {"minutesLeft", "60"},
        {"emulation", "1"},
        {"ansiGraphics", "1"},
        {"colorMode", "1"},
        {"nodeNumber", "3"},
        {"screenDisplay", "1"},
        {"loginTime", "14:30"}}},
      {"door32_stdio_seconds_lf.sys",  // comm type 0, handle 0, seconds in line 9
       {{"commType", "0"},
        {"commHandle", "0"},
        {"connectSpeed", "LOCAL"},
        {"userName", "Mary Jones"},
        {"minutesLeft", "60"},
        {"ansiGraphics", "1"},
        {"nodeNumber", "2"}}},
      {"door32_short_alias_lf.sys",  // nine lines, handle -1, no real name
       {{"commType", "2"},
        {"commHandle", "-1"},
        {"userName", "NightOwl"},
        {"alias", "NightOwl"},
        {"minutesLeft", "45"},
        {"emulation", "0"},
        {"ansiGraphics", "0"},
        {"colorMode", "0"},
        {"nodeNumber", "1"}}},
      {"door32_serial_huge_crlf.sys",  // a serial tty, a record past 16 bits, minutes past all
                                       // sense
       {{"commType", "1"},
        {"commHandle", "4"},
        {"userRecordNumber", "40000"},
        {"minutesLeft", "1440"},
        {"ansiGraphics", "0"},
        {"nodeNumber", "1"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    testing::ExpectFields(Decoded(Fixture(c.fixture)), c.fields);
  }
}

TEST(Door32Sys, MinutesLeftPastADayAreSecondsWhenThatIsSaneElseADay) {
  const struct {
    const char* line9;
    int minutes;
  } cases[] = {{"0", 0},     {"-5", 0},       {"90", 90},      {"1440", 1440},     {"1441", 24},
               {"5400", 90}, {"86400", 1440}, {"86401", 1440}, {"99999999", 1440}, {"", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line9);
    const std::string bytes =
        std::string("2\n5\n38400\nHost\n1\nJohn Smith\nJ\n10\n") + c.line9 + "\n1\n1\n";
    EXPECT_EQ(Decoded(bytes).minutesLeft, c.minutes);
  }
}

// Line 9 goes back with the time left in the host's own unit; every other
// line as the host wrote it, blanks, zeros and extra lines included.
TEST(Door32Sys, WritesBackOnlyTheTimeLeftInTheUnitTheHostUsed) {
  const struct {
    const char* fixture;
    const char* line9After7Minutes;
  } cases[] = {
      {"door32_telnet_crlf.sys", "53"},
      {"door32_stdio_seconds_lf.sys", "3180"},
      {"door32_short_alias_lf.sys", "38"},
      {"door32_serial_huge_crlf.sys", "1433"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    record::CallerSession s = Decoded(Fixture(c.fixture));
    testing::FinishStartUp(s, kNow);
    record::UpdateSessionTime(s, kNow.hour * 60 + kNow.minute + 7);
    MemoryFiles node;
    testing::EncodeInto(node, s, kNow);
    TextLines expected = SplitLines(Fixture(c.fixture));
    expected.lines[8] = c.line9After7Minutes;
    EXPECT_EQ(node.files.at("DOOR32.SYS"), JoinLines(expected.lines, expected.ends));
  }
}

}  // namespace
}  // namespace dalwick::dropfile

// The sysop's keys in whole visits: what the sysop gives, takes and switches
// reaches the BBS in the drop file written back after F8's closing screen.
#include <gtest/gtest.h>

#include "dropfile/dropfile_text.h"
#include "platform/keys/keyboard.h"
#include "tests/visit_fixture.h"

namespace dalwick::testing {
namespace {

using platform::Scan;

std::string Key(Scan scan) {
  return platform::ExtendedKey(scan);
}

std::string DropFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(DALWICK_SOURCE_DIR) / "tests/fixtures/dropfiles" / name,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int Int16At(const std::string& bytes, std::size_t at) {
  return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                   static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// The sysop presses each key at the first prompt, one per pass of the field.
std::vector<Step> SysopPresses(const std::vector<Scan>& scanCodes) {
  std::vector<Step> script;
  for (Scan code : scanCodes)
    script.push_back({.expect = script.empty() ? "to Continue" : "", .local = Key(code)});
  return script;
}

TEST(SysopKeysInAVisit, F8OnDoorSysWritesBackTheGivenTimeLevelAndToggles) {
  VisitHarness v;
  EXPECT_EQ(v.Visit(SysopPresses({Scan::kUp, Scan::kUp, Scan::kRight, Scan::kF3, Scan::kF7,
                                  Scan::kAltX, Scan::kF8})),
            0);
  EXPECT_EQ(v.StepsRun(), 7u);
  // The closing screen, as at any other end with farewell.
  EXPECT_NE(v.line.received.find("Thank you for using"), std::string::npos);
  EXPECT_NE(v.line.received.find("reloads."), std::string::npos);

  const std::vector<std::string> back = v.DoorSysLines();
  ASSERT_GE(back.size(), 19u);
  EXPECT_EQ(back[6], "Y");     // printer, F3
  EXPECT_EQ(back[7], "N");     // page bell, untouched
  EXPECT_EQ(back[8], "Y");     // caller alarm, F7
  EXPECT_EQ(back[14], "101");  // level, Right
  EXPECT_EQ(v.record.sysopTimeAdjust, -10);
  EXPECT_EQ(back[18], std::to_string(v.record.timeLeft));
  // The door started at 12:00 with 60 minutes left: ten more, none used.
  EXPECT_EQ(v.record.timeLeft, 70);
  // Alt-X is for PCBoard drop files only.
  EXPECT_EQ(v.record.sysopNextFlag, "");
}

TEST(SysopKeysInAVisit, F8OnAPcboardSetWritesBackTheNextActionLevelAndTime) {
  VisitHarness v;
  const std::string dir = v.KeyPath().substr(0, v.KeyPath().size() - 8);
  v.WriteFile("PCBOARD.SYS", DropFixture("pcboard.sys"));
  v.WriteFile("PCBOARD.DAT", DropFixture("pcboard.dat"));
  v.WriteFile("USERS.PCB", DropFixture("users.pcb"));
  v.WriteFile("DALWICK.CFG", dir + "/PCBOARD.SYS\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n");
  v.WriteFile("DALWICK.DAT", VisitHarness::Flag("JOHN SMITH", v.KeyPath()));
  const int levelBefore = static_cast<unsigned char>(DropFixture("users.pcb")[400 + 107]);

  EXPECT_EQ(v.Visit(SysopPresses(
                {Scan::kDown, Scan::kLeft, Scan::kAltX, Scan::kAltN, Scan::kF4, Scan::kF8})),
            0);
  EXPECT_EQ(v.StepsRun(), 6u);
  EXPECT_NE(v.line.received.find("Thank you for using"), std::string::npos);

  const std::string sys = v.ReadFile("PCBOARD.SYS");
  ASSERT_GE(sys.size(), 111u);
  EXPECT_EQ(sys[8], 'N');  // Alt-X set "X", Alt-N then made it "N"
  EXPECT_EQ(v.record.sysopTimeAdjust, 5);
  EXPECT_EQ(Int16At(sys, 109), v.record.timeLeft);
  EXPECT_EQ(sys.substr(4, 2), " 0");  // the page bell was on: F4
  const std::string users = v.ReadFile("USERS.PCB");
  ASSERT_GT(users.size(), 400u + 107);
  EXPECT_EQ(static_cast<unsigned char>(users[400 + 107]), levelBefore - 1);
}

}  // namespace
}  // namespace dalwick::testing

// Tests of the status line, its time bookkeeping and the key help page.
#include "console/status_line.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "console/door_clock.h"
#include "console/output_test_fixture.h"

namespace dalwick::console {
namespace {

using platform::Attribute;

// An 80-column row of blanks with the texts placed at their columns.
std::string Layout(const std::vector<std::pair<int, std::string>>& pieces) {
  // Columns count from 1 as on the screen, so {72, "10"} fills columns 72 and 73. The row stays 80
  // long as long as each text fits, and a later piece overwrites an earlier one.
  std::string row(80, ' ');
  for (const auto& [col, text] : pieces) row.replace(col - 1, text.size(), text);
  return row;
}

// A caller whose figures are easy to check by hand. The fixture's clock stands at 12:00, so login
// at 11:50 gives 10 minutes used, and a door start at 11:55 gives 5 in the door, which leaves 55
// of the 60. Tests change single fields and redraw.
class StatusLineTest : public OutputTest {
 protected:
  StatusLineTest() {
    session.nodeNumber = 5;
    session.connectSpeed = "2400";
    session.errorCorrected = true;
    session.userName = "John Smith";
    session.doorName = "Dalwick";
    session.doorVersion = " V 1.0";
    session.loginTime = "11:50";
    session.loginMinute = 11 * 60 + 50;
    session.doorStartMinute = 11 * 60 + 55;
    session.minutesLeft = 60;
    session.timesOn = 7;
    session.uploads = 3;
    session.downloads = 12;
    session.securityLevel = 20;
    session.lastDateOn = "12-20-93";
    session.dropFileType = record::DropFileType::kDoorSys;
    // A place inside the text window that drawing the status rows would not reach by itself, so
    // the tests can see the cursor being put back.
    console.state.cursorRow = 9;
    console.state.cursorCol = 14;
  }
};

TEST_F(StatusLineTest, DrawsBothRowsInBlackOnWhite) {
  // Filling all rows first shows that the status rows are blanked before the text goes in, and
  // that row 23 is left alone.
  Paint(1, 25, '#', Attribute(7, 0));
  DrawStatusLine(console);
  // The door text is 13 characters, so it starts at (79 - 13) / 2 = 33. The caller's part ends in
  // column 20 and does not push it. The minutes are padded to three places ending in column 73,
  // which puts "10" at 72.
  EXPECT_EQ(
      screen.RowText(24),
      Layout({{1, "5 (2400E) John Smith"}, {33, "Dalwick V 1.0"}, {72, "10"}, {75, "11:50"}}));
  EXPECT_EQ(screen.RowText(25), Layout({{1, "G"},
                                        {3, "(12-20-93)"},
                                        {15, "Sec(0)=20"},
                                        {27, "Times On= 7   Up:Dn=3:12"},
                                        {60, "HOME=Help"},
                                        {72, "55"},
                                        {75, "12:00"}}));
  // The blank after a one-digit node belongs to the node field and takes its colours too.
  EXPECT_EQ(screen.At(24, 1).attr, Attribute(14, 4));
  EXPECT_EQ(screen.At(24, 2).attr, Attribute(14, 4));
  for (int col = 3; col <= 80; ++col) EXPECT_EQ(screen.At(24, col).attr, Attribute(0, 7));
  for (int col = 1; col <= 80; ++col) EXPECT_EQ(screen.At(25, col).attr, Attribute(0, 7));
  // The text window is untouched and set back; the cursor returns, visible.
  EXPECT_EQ(screen.RowText(23), std::string(80, '#'));
  EXPECT_EQ(screen.WindowTop(), 1);
  // Drawing widens the window to row 25 for a while; it has to be 23 again before session text is
  // written.
  EXPECT_EQ(screen.WindowBottom(), 23);
  EXPECT_EQ(screen.CursorRow(), 9);
  EXPECT_EQ(screen.CursorCol(), 14);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_EQ(screen.TextAttribute(), Attribute(15, 0));
  // The status rows are for the sysop alone, so a redraw must send the caller nothing.
  EXPECT_TRUE(line.sends.empty());
}

TEST_F(StatusLineTest, TheNodeNumberTakesTwoPlacesInYellowOnRed) {
  struct Case {
    int node;
    const char* start;
  };
  const Case cases[] = {{5, "5 (2400E)"}, {12, "12(2400E)"}, {0, "0 (2400E)"}, {123, "123(2400E)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    session.nodeNumber = static_cast<std::int16_t>(c.node);
    DrawStatusLine(console);
    const std::string start = c.start;
    EXPECT_EQ(Row(24, 1, static_cast<int>(start.size())), start);
    const int nodeWidth = c.node < 10 ? 2 : static_cast<int>(std::to_string(c.node).size());
    for (int col = 1; col <= nodeWidth; ++col) EXPECT_EQ(screen.At(24, col).attr, Attribute(14, 4));
    // The bar colour has to begin right after the node, whatever its width.
    EXPECT_EQ(screen.At(24, nodeWidth + 1).attr, Attribute(0, 7));
  }
}

// The E is shown when the session is not local and the link is error corrected. The first half
// turns off one condition while the other still holds from the fixture; the second half swaps
// them.
TEST_F(StatusLineTest, TheErrorCorrectionMarkNeedsAConnectedCaller) {
  session.localMode = true;
  session.connectSpeed = "LOCAL";
  DrawStatusLine(console);
  // Nineteen characters are compared, which is why the name lacks its last letter here.
  EXPECT_EQ(Row(24, 1, 19), "5 (LOCAL) John Smit");
  session.localMode = false;
  session.errorCorrected = false;
  session.connectSpeed = "14400";
  DrawStatusLine(console);
  EXPECT_EQ(Row(24, 1, 20), "5 (14400) John Smith");
}

// Centring would put the door name at column 33, inside the caller's name. When the caller's part
// reaches beyond that column, the door name starts two columns after the next free one: 51 + 2 =
// 53.
TEST_F(StatusLineTest, TheDoorNameMovesRightOfALongCallerName) {
  session.userName = std::string(40, 'N');
  DrawStatusLine(console);
  // "5 (2400E) " and the name end in column 50; two columns on.
  EXPECT_EQ(Row(24, 50, 16), "N  Dalwick V 1.0");
}

// A one-digit count has a blank on both sides and so is as wide as a three-digit one. The comma
// goes in before the last three digits from 1,000 on: 12345 splits into "12" and "345". The text
// after the count has no fixed column and moves with its width.
TEST_F(StatusLineTest, TimesOnPictures) {
  struct Case {
    int timesOn;
    const char* shown;
  };
  const Case cases[] = {{7, "Times On= 7   Up:Dn="},      {0, "Times On= 0   Up:Dn="},
                        {42, "Times On=42  Up:Dn="},      {123, "Times On=123  Up:Dn="},
                        {1234, "Times On=1,234  Up:Dn="}, {12345, "Times On=12,345  Up:Dn="}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timesOn);
    session.timesOn = static_cast<std::int16_t>(c.timesOn);
    DrawStatusLine(console);
    const std::string shown = c.shown;
    EXPECT_EQ(Row(25, 27, static_cast<int>(shown.size())), shown);
  }
}

// Both numbers end in column 73. Up to 999 they take three places, above that four, so 1439 starts
// in column 70 where the smaller ones leave a blank.
TEST_F(StatusLineTest, MinutesUsedAndTimeLeftAreRightAligned) {
  struct Case {
    int now, loginMinute, minutesLeft;
    const char* used;  // columns 70 to 73
    const char* left;
  };
  // The door starts at the current minute in each case, so no time is spent in it and the minutes
  // left come out as given. The second login minute is 720 - 999 = -279, which puts the login 999
  // minutes before noon.
  const Case cases[] = {
      {12 * 60, 11 * 60 + 55, 60, "   5", "  60"},
      {12 * 60, 12 * 60 - 999 + 0, 999, " 999", " 999"},
      {23 * 60 + 59, 0, 2000, "1439", "2000"},
      {12 * 60, 12 * 60, 0, "   0", "   0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used);
    clock.Set({1993, 12, 21, c.now / 60, c.now % 60, 0, 0});
    // The door's clock does not follow a step of the system clock, so it must be started again
    // after each Set for the new time to count.
    StartDoorClock(console);
    session.doorStartMinute = static_cast<std::int16_t>(c.now);
    session.loginMinute = static_cast<std::int16_t>(c.loginMinute);
    session.minutesLeft = static_cast<std::int16_t>(c.minutesLeft);
    // Without fresh marks, a blank in column 70 could be left over from the case before.
    Paint(24, 25, '#', Attribute(7, 0));
    DrawStatusLine(console);
    EXPECT_EQ(Row(24, 70, 4), c.used);
    EXPECT_EQ(Row(25, 70, 4), c.left);
  }
}

// A start or login later than now is taken as yesterday's, so a day is added. Door start 23:58 and
// now 00:03 give 3 - 1438 + 1440 = 5 minutes in the door; login at 23:50 gives 13 used. The
// sysop's adjustment is subtracted, so -15 gives time: 60 - 5 + 15 = 70. Taking 60 would leave -5,
// which is held at 0.
TEST_F(StatusLineTest, KeepsTheTimeAcrossMidnight) {
  struct Case {
    const char* name;
    int start, login, now, adjust;
    int inDoor, used, left;
  };
  const Case cases[] = {
      {"door started before midnight", 23 * 60 + 58, 23 * 60 + 50, 3, 0, 5, 13, 55},
      {"login before midnight, door after", 10, 23 * 60 + 30, 20, 0, 10, 50, 50},
      {"sysop gave 15 minutes", 11 * 60 + 55, 11 * 60 + 50, 12 * 60, -15, 5, 10, 70},
      {"sysop took more than is left", 11 * 60 + 55, 11 * 60 + 50, 12 * 60, 60, 5, 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The extra 30 seconds must not change the counts, which are in whole minutes.
    clock.Set({1993, 12, 21, c.now / 60, c.now % 60, 30, 0});
    StartDoorClock(console);
    session.doorStartMinute = static_cast<std::int16_t>(c.start);
    session.loginMinute = static_cast<std::int16_t>(c.login);
    session.sysopTimeAdjust = static_cast<std::int16_t>(c.adjust);
    DrawStatusLine(console);
    EXPECT_EQ(session.minutesInDoor, c.inDoor);
    EXPECT_EQ(session.minutesUsed, c.used);
    EXPECT_EQ(session.timeLeft, c.left);
    const std::string left = std::to_string(c.left);
    // Starting at 74 less the number of digits compares the digits without their padding.
    EXPECT_EQ(Row(25, 74 - static_cast<int>(left.size()), static_cast<int>(left.size())), left);
    EXPECT_EQ(Row(25, 75, 5), platform::HourMinuteText(clock.Now()));
  }
}

// Column 74 lies between the minutes, which end in 73, and the login time, which starts in 75. The
// flag is drawn there for the PCBoard drop files, and kUsersSys counts as one. Another type or an
// empty flag leaves the bar's blank.
TEST_F(StatusLineTest, ThePcboardNextFlagBlinksInColumn74) {
  struct Case {
    record::DropFileType type;
    const char* flag;
    char shown;
  };
  const Case cases[] = {{record::DropFileType::kPcboardSys, "X", 'X'},
                        {record::DropFileType::kUsersSys, "N", 'N'},
                        {record::DropFileType::kDoorSys, "X", ' '},
                        {record::DropFileType::kPcboardSys, "", ' '}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flag);
    session.dropFileType = c.type;
    session.sysopNextFlag = c.flag;
    DrawStatusLine(console);
    EXPECT_EQ(screen.At(24, 74).ch, c.shown);
    if (c.shown != ' ') {
      EXPECT_EQ(screen.At(24, 74).attr, Attribute(0, 7, true));
    }
    // The login time must start in column 75 with or without a flag.
    EXPECT_EQ(Row(24, 75, 5), "11:50");
  }
}

TEST_F(StatusLineTest, PlainTerminalsShowA) {
  session.ansiGraphics = false;
  DrawStatusLine(console);
  EXPECT_EQ(Row(25, 1, 1), "A");
}

// The times are worked out before the display check, so the minutes left stay current while the
// sysop has the screen off: 60 - 5 = 55.
TEST_F(StatusLineTest, DisplayOffKeepsTheBooksButDrawsNothing) {
  session.screenDisplay = false;
  Paint(1, 25, '#', Attribute(7, 0));
  // A full redraw ends by showing the cursor, so a cursor that is still hidden proves the drawing
  // was skipped.
  screen.ShowCursor(false);
  console.state.statusPage = 1;
  DrawStatusLine(console);
  EXPECT_EQ(session.timeLeft, 55);
  EXPECT_EQ(screen.RowText(24), std::string(80, '#'));
  EXPECT_EQ(screen.RowText(25), std::string(80, '#'));
  EXPECT_FALSE(screen.CursorVisible());
}

// Row 24 depends on the drop file type, as the ALT keys are listed for PCBoard types alone. Row 25
// has the same text for all types, with Y or N written over the brackets from the three session
// switches.
TEST_F(StatusLineTest, ToggleStatusHelpShowsTheKeysAndTheToggles) {
  struct Case {
    record::DropFileType type;
    bool printer, page, alarm;
    std::string row24, row25;
  };
  const std::string keys25 =
      "  F3=Print[?]  F4=Page[?]  F5=Shell  F7=Alarm[?]  F8=Dump  F9=Display  F10=Chat ";
  // String positions count from 0, so 11, 23 and 46 are screen columns 12, 24 and 47.
  auto with = [&](char p, char g, char a) {
    std::string row = keys25;
    row[11] = p;
    row[23] = g;
    row[46] = a;
    return row;
  };
  const Case cases[] = {
      {record::DropFileType::kPcboardSys, false, false, false,
       Layout({{1,
                "5 ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1A = Level+   "
                "\x1B = Level-"}}),
       with('N', 'N', 'N')},
      {record::DropFileType::kDoorSys, true, false, true,
       Layout({{1,
                "5  \x18 = Add Time     \x19 = Subtract Time     \x1A = Add Level     \x1B = "
                "Subtract Level "}}),
       with('Y', 'N', 'Y')},
      {record::DropFileType::kNone, false, true, false, "", with('N', 'Y', 'N')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    session.dropFileType = c.type;
    session.printerOn = c.printer;
    session.pageBell = c.page;
    session.callerAlarm = c.alarm;
    // The toggle works from the page number, so a 1 left by the case before would bring back the
    // status line instead of the help.
    console.state.statusPage = 0;
    ToggleStatusHelp(console);
    EXPECT_EQ(console.state.statusPage, 1);
    // The last case leaves row 24 unchecked and is there for the page switch on row 25.
    if (!c.row24.empty()) {
      EXPECT_EQ(screen.RowText(24), c.row24.substr(0, 80));
    }
    EXPECT_EQ(screen.RowText(25), c.row25);
    EXPECT_EQ(screen.At(24, 1).attr, Attribute(14, 4));
    EXPECT_EQ(screen.At(24, 2).attr, Attribute(14, 4));
    EXPECT_EQ(screen.At(24, 3).attr, Attribute(0, 7));
    // The letter is written over the finished text in a second step and must keep the bar's
    // colours.
    EXPECT_EQ(screen.At(25, 12).attr, Attribute(0, 7));
    EXPECT_EQ(screen.WindowBottom(), 23);
    EXPECT_EQ(screen.CursorRow(), 9);
    EXPECT_EQ(screen.CursorCol(), 14);
  }
}

TEST_F(StatusLineTest, ToggleStatusHelpTwiceBringsTheStatusLineBack) {
  ToggleStatusHelp(console);
  EXPECT_EQ(Row(25, 3, 8), "F3=Print");
  ToggleStatusHelp(console);
  EXPECT_EQ(console.state.statusPage, 0);
  EXPECT_EQ(Row(25, 60, 9), "HOME=Help");
  // A status refresh while the help page shows takes it away too.
  ToggleStatusHelp(console);
  DrawStatusLine(console);
  // The page number goes back to 0 along with the picture, so the next toggle opens the help
  // again.
  EXPECT_EQ(console.state.statusPage, 0);
  EXPECT_EQ(Row(25, 60, 9), "HOME=Help");
}

// The page number changes before the display is looked at, in both directions. Switching back with
// the display off also skips DrawStatusLine, so the caller's times are not recomputed by that
// toggle.
TEST_F(StatusLineTest, ToggleStatusHelpWithDisplayOffOnlyFlipsThePage) {
  session.screenDisplay = false;
  Paint(24, 25, '#', Attribute(7, 0));
  ToggleStatusHelp(console);
  EXPECT_EQ(console.state.statusPage, 1);
  ToggleStatusHelp(console);
  EXPECT_EQ(console.state.statusPage, 0);
  EXPECT_EQ(screen.RowText(24), std::string(80, '#'));
  EXPECT_EQ(screen.RowText(25), std::string(80, '#'));
}

}  // namespace
}  // namespace dalwick::console

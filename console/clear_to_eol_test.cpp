// Tests of ClearToEol.
#include "console/clear_to_eol.h"

#include <string>

#include <gtest/gtest.h>

#include "console/display.h"
#include "console/output_test_fixture.h"

namespace dalwick::console {
namespace {

using platform::Attribute;

using ClearToEolTest = OutputTest;

// ClearToEol passes the position to DisplayAt for a caller, which writes 5,10 into the console
// state, so the 7,3 set here is overwritten and not restored.
TEST_F(ClearToEolTest, ClearsFromTheColumnToTheEndOfTheRowOnBothScreens) {
  Paint(1, 25, '#', Attribute(7, 0));
  console.state.cursorRow = 7;
  console.state.cursorCol = 3;
  ClearToEol(console, 5, 10, 1);
  // Column 10 itself is cleared, so 9 marks stay and 71 blanks follow.
  EXPECT_EQ(screen.RowText(5), std::string(9, '#') + std::string(71, ' '));
  EXPECT_EQ(screen.At(5, 9).attr, Attribute(7, 0));
  EXPECT_EQ(screen.At(5, 10).attr, Attribute(15, 1));
  EXPECT_EQ(screen.At(5, 80).attr, Attribute(15, 1));
  EXPECT_EQ(screen.RowText(4), std::string(80, '#'));
  EXPECT_EQ(screen.RowText(6), std::string(80, '#'));

  // The closing DisplayAt takes its position from the state the first one changed, hence the same
  // bytes before and after the clear.
  const std::string here = kEsc + "[5;10f" + kEsc + "[0;30;40m" + kEsc + "[0m";
  ASSERT_EQ(line.sends.size(), 3u);
  EXPECT_EQ(line.sends[0], here);
  EXPECT_EQ(line.sends[1], kEsc + "[1;37;44m" + kEsc + "[0K");
  EXPECT_EQ(line.sends[2], here);
  // With a caller the cursor ends where the clear began.
  EXPECT_EQ(console.state.cursorRow, 5);
  EXPECT_EQ(console.state.cursorCol, 10);
  EXPECT_EQ(screen.CursorRow(), 5);
  EXPECT_EQ(screen.CursorCol(), 10);
}

// In local mode the caller's branch is skipped, so nothing touches the state's cursor and the
// closing DisplayAt goes back to 7,3.
TEST_F(ClearToEolTest, LocalModeReturnsTheCursorToWhereItWas) {
  session.localMode = true;
  Paint(1, 23, '#', Attribute(7, 0));
  console.state.cursorRow = 7;
  console.state.cursorCol = 3;
  ClearToEol(console, 12, 1, 0);
  EXPECT_TRUE(line.sends.empty());
  EXPECT_EQ(screen.RowText(12), std::string(80, ' '));
  EXPECT_EQ(console.state.cursorRow, 7);
  EXPECT_EQ(console.state.cursorCol, 3);
  EXPECT_EQ(screen.CursorRow(), 7);
  EXPECT_EQ(screen.CursorCol(), 3);
}

// ClearToEol widens the window before it writes the trailing line feed. With the window still
// ending at 23 the screen would scroll, and the half-cleared row would turn up on row 22.
TEST_F(ClearToEolTest, TheLastRowOfTheWindowDoesNotScroll) {
  Paint(1, 25, '#', Attribute(7, 0));
  ClearToEol(console, 23, 41, 0);
  EXPECT_EQ(screen.RowText(1), std::string(80, '#'));
  EXPECT_EQ(screen.RowText(22), std::string(80, '#'));
  EXPECT_EQ(screen.RowText(23), std::string(40, '#') + std::string(40, ' '));
  EXPECT_EQ(screen.RowText(24), std::string(80, '#'));
  EXPECT_EQ(screen.WindowTop(), 1);
  EXPECT_EQ(screen.WindowBottom(), 23);
}

// The range check must come before any output: DisplayAt clamps row 24 to 23, so without it the
// caller would lose row 23.
TEST_F(ClearToEolTest, PositionsOutsideTheTextWindowDoNothing) {
  const std::pair<int, int> cases[] = {{24, 1}, {25, 1}, {0, 1}, {5, 0}, {5, 81}, {-1, -1}};
  for (const auto& [row, col] : cases) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
    Paint(1, 25, '#', Attribute(7, 0));
    ClearToEol(console, row, col, 0);
    EXPECT_TRUE(line.sends.empty());
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(screen.RowText(r), std::string(80, '#'));
  }
}

}  // namespace
}  // namespace dalwick::console

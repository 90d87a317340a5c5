// Saving the local screen and sending it back to the caller run by run.
#include "console/screen_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/output_test_fixture.h"

namespace dalwick::console {
namespace {

using platform::Attribute;
using platform::Cell;

// The tests put cells straight on the fake screen, save them, and compare what a restore sends to
// the caller with what it leaves on the local screen.
class ScreenSaveTest : public OutputTest {
 protected:
  // Goes past the console, so nothing is sent and the logical cursor stays put. Text must fit in
  // the row, since col does not wrap.
  void PutText(int row, int col, std::string_view text, std::uint8_t attr) {
    for (char c : text) screen.Put(row, col++, Cell{static_cast<std::uint8_t>(c), attr});
  }
};

TEST_F(ScreenSaveTest, SavesEveryCellWithItsColour) {
  PutText(1, 1, "top", Attribute(14, 1));
  PutText(25, 78, "end", Attribute(0, 7, true));
  const ScreenBuffer saved = SaveScreen(console);
  EXPECT_EQ(saved[0], (Cell{'t', Attribute(14, 1)}));
  // Row 25, column 80 is index 24 * 80 + 79 = 1999, the last cell: the copy includes the status
  // rows, though a restore stops at row 23.
  EXPECT_EQ(saved[24 * 80 + 79], (Cell{'d', Attribute(0, 7, true)}));
}

TEST_F(ScreenSaveTest, ARowWithOneColouredWordGoesOutInFivePieces) {
  Paint(1, 25, ' ', Attribute(7, 0));
  PutText(4, 1, "Say hello to me", Attribute(7, 0));
  PutText(4, 5, "hello", Attribute(14, 1));
  const ScreenBuffer saved = SaveScreen(console);
  // Other characters in another colour, so a row that was not redrawn would show.
  Paint(1, 23, 'x', Attribute(2, 0));
  line.sends.clear();

  RestoreScreen(console, saved);

  // The sends of row 4: between the third and the fourth line end.
  std::vector<std::string> row4;
  // Row 4 follows three line ends, as rows 1 to 22 each finish with one.
  int lineEnds = 0;
  for (const std::string& s : line.sends) {
    if (s == "\r\n") {
      ++lineEnds;
    } else if (lineEnds == 3) {
      row4.push_back(s);
    }
  }
  const std::string end = kEsc + "[0m";
  ASSERT_EQ(row4.size(), 5u);
  EXPECT_EQ(row4[0], kEsc + "[4;1f" + kEsc + "[0;37;40mSay " + end);
  EXPECT_EQ(row4[1], kEsc + "[4;5f" + kEsc + "[1;33;44mh" + end);
  // The first cell of a new colour goes out alone, so "h" and "ello" are separate sends although
  // their colours match.
  EXPECT_EQ(row4[2], kEsc + "[4;6f" + kEsc + "[1;33;44mello" + end);
  EXPECT_EQ(row4[3], kEsc + "[4;10f" + kEsc + "[0;37;40m " + end);
  EXPECT_EQ(row4[4], kEsc + "[4;11f" + kEsc + "[0;37;40mto me" + std::string(65, ' ') + end);

  // The local screen is back too, colours included; row 23 ends without a line end.
  EXPECT_EQ(screen.RowText(4).substr(0, 15), "Say hello to me");
  EXPECT_EQ(screen.At(4, 5).attr, Attribute(14, 1));
  EXPECT_EQ(screen.At(4, 10).attr, Attribute(7, 0));
  EXPECT_EQ(screen.RowText(23), std::string(80, ' '));
  EXPECT_EQ(lineEnds, 22);
  EXPECT_EQ(console.state.cursorRow, 23);
}

TEST_F(ScreenSaveTest, BlinkingCellsComeBackBlinking) {
  Paint(1, 25, ' ', Attribute(7, 0));
  PutText(2, 1, "NOW", Attribute(12, 0, true));
  const ScreenBuffer saved = SaveScreen(console);
  line.received.clear();
  RestoreScreen(console, saved);
  // Blinking red takes two colour sequences, bright first and then blink.
  EXPECT_NE(line.received.find(kEsc + "[1;31;40m" + kEsc + "[5;31;40mN"), std::string::npos);
  EXPECT_EQ(screen.At(2, 1).attr, Attribute(12, 0, true));
}

}  // namespace
}  // namespace dalwick::console

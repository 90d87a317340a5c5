// The cell screen and its ANSI interpreter, checked by rendering and comparing.
#include "platform/screen/screen.h"

#include <gtest/gtest.h>

namespace dalwick::platform {
namespace {

// A row of nothing but blanks gives "": find_last_not_of returns npos, and npos + 1 wraps to 0,
// the length substr then takes.
std::string Trimmed(const CellScreen& s, int row) {
  std::string text = s.RowText(row);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(CellScreen, PositionsAndColoursLikeTheDosDriver) {
  CellScreen s;
  s.Write("\x1b[5;10f\x1b[1;33;44mHi\x1b[0m");
  EXPECT_EQ(Trimmed(s, 5), std::string(9, ' ') + "Hi");
  // ANSI counts red as 1 and blue as 4, the DOS attribute the other way round: 33 with bold
  // becomes 6 + 8 = 14, and 44 becomes 1.
  EXPECT_EQ(s.At(5, 10).attr, Attribute(14, 1));
  EXPECT_EQ(s.At(5, 11).attr, Attribute(14, 1));
  EXPECT_EQ(s.TextAttribute(), Attribute(7, 0));
  EXPECT_EQ(s.CursorRow(), 5);
  EXPECT_EQ(s.CursorCol(), 12);
}

TEST(CellScreen, BoldSurvivesASecondSequenceThatBlinks) {
  CellScreen s;
  s.Write("\x1b[1;31;40m\x1b[5;31;40mX");
  // Red is 4 and bold adds 8, giving 12. The second sequence has no 0 in it, so the bold of the
  // first must stay.
  EXPECT_EQ(s.At(1, 1).attr, Attribute(12, 0, true));
  s.Write("\x1b[0;31;40mY");
  EXPECT_EQ(s.At(1, 2).attr, Attribute(4, 0));
}

TEST(CellScreen, LineFeedScrollsOnlyTheWindow) {
  CellScreen s;
  s.SetWindow(1, 23);
  // The line feed comes on row 23, the window's last: TOP drops out, BOTTOM moves up to 22, and
  // row 24 lies outside and stays.
  s.Write("\x1b[1;1fTOP\x1b[24;1fSTATUS\x1b[23;1fBOTTOM\r\n");
  EXPECT_EQ(Trimmed(s, 22), "BOTTOM");
  EXPECT_EQ(Trimmed(s, 1), "");
  EXPECT_EQ(Trimmed(s, 24), "STATUS");
  EXPECT_EQ(s.CursorRow(), 23);
}

TEST(CellScreen, AFullWidthLineDoesNotScroll) {
  CellScreen s;
  s.SetWindow(1, 23);
  s.Write("\x1b[1;1fFIRST\x1b[23;1f" + std::string(80, '='));
  EXPECT_EQ(Trimmed(s, 1), "FIRST");
  // The cursor waits on column 80 after the last character; wrapping at once would already have
  // scrolled FIRST away.
  EXPECT_EQ(s.CursorCol(), 80);
  s.Write("!");  // the next character wraps, and scrolls the window
  EXPECT_EQ(Trimmed(s, 23), "!");
  EXPECT_EQ(Trimmed(s, 22), std::string(80, '='));
}

TEST(CellScreen, PlacingTheCursorCancelsTheWrapOfAFullLine) {
  CellScreen s;
  s.SetWindow(1, 23);
  s.Write("\x1b[5;1f" + std::string(80, '-'));
  s.SetCursor(7, 3);
  s.Write("x");
  EXPECT_EQ(s.At(7, 3).ch, 'x');
  // A wrap still pending after SetCursor would have carried the x down to row 8.
  EXPECT_EQ(Trimmed(s, 8), "");
  EXPECT_EQ(Trimmed(s, 5), std::string(80, '-'));
}

TEST(CellScreen, ClearsAndErases) {
  CellScreen s;
  s.Write("\x1b[3;1fabcdef\x1b[3;3f\x1b[0;37;44m\x1b[0K");
  EXPECT_EQ(Trimmed(s, 3), "ab");
  // Erasing fills the row to its end with the attribute in force, here 37;44, not with the default
  // one.
  EXPECT_EQ(s.At(3, 80).attr, Attribute(7, 1));
  s.Write("\x1b[1;37;41m\x1b[2J");
  EXPECT_EQ(s.At(25, 80).attr, Attribute(15, 4));
  EXPECT_EQ(Trimmed(s, 3), "");
  EXPECT_EQ(s.CursorRow(), 1);
}

TEST(CellScreen, OutOfRangeIsIgnoredOrClamped) {
  CellScreen s;
  s.Put(0, 1, Cell{'x', 7});
  s.Put(26, 81, Cell{'x', 7});
  EXPECT_EQ(s.At(99, 99), Cell{});
  s.Write("\x1b[99;200fZ");
  EXPECT_EQ(s.At(25, 80).ch, 'Z');
  // From row 25, a move up without a number counts as 1 and gives row 24; 999 to the left stops at
  // column 1.
  s.Write("\x1b[A\x1b[999D\x1b[");  // cursor moves and an unfinished sequence
  EXPECT_EQ(s.CursorRow(), 24);
  EXPECT_EQ(s.CursorCol(), 1);
}

}  // namespace
}  // namespace dalwick::platform

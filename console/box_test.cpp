// Tests of BoxIt: border styles, titles, fill and shadow.
#include "console/box.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "console/output_test_fixture.h"

namespace dalwick::console {
namespace {

using platform::Attribute;

// Lets the tables hold plain colour numbers, which Attribute takes as they are and BoxIt needs as
// a Color.
constexpr Color C(int n) {
  return static_cast<Color>(n);
}

// The shadow by its old number: any negative one draws none.
std::optional<Color> Shadow(int n) {
  // BoxIt reads a missing shadow as none, so a negative number has to become nullopt and not a
  // Color.
  if (n < 0) return std::nullopt;
  return C(n);
}

using BoxItTest = OutputTest;

// The inside width is 12 - 5 - 1 = 6, so each edge is eight characters long. Style 0 matches no
// enumerator and falls through the switch to the blank frame, just like style 5.
TEST_F(BoxItTest, DrawsTheFrameOfEachStyleAndLeavesTheInside) {
  struct Case {
    int style;
    std::string top, side, bottom;  // side: the left and right verticals
  };
  const Case cases[] = {
      {1, "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xBF", "\xB3\xB3", "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xD9"},
      {2, "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB", "\xBA\xBA", "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC"},
      {3, "\xD6\xC4\xC4\xC4\xC4\xC4\xC4\xB7", "\xBA\xBA", "\xD3\xC4\xC4\xC4\xC4\xC4\xC4\xBD"},
      {4, "\xD5\xCD\xCD\xCD\xCD\xCD\xCD\xB8", "\xB3\xB3", "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xBE"},
      {5, "        ", "  ", "        "},
      {0, "        ", "  ", "        "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // The fixture lives through the whole loop, so the sends of the previous style must go before
    // the count below.
    line.sends.clear();
    // Repainting removes the previous frame and makes cells that BoxIt leaves alone recognizable
    // as dots.
    Paint(1, 23, '.', Attribute(7, 0));
    BoxIt(console, {.top = 2, .left = 5, .bottom = 5, .right = 12},
          {.border = static_cast<BoxBorder>(c.style),
           .frame = {.fg = Color::kYellow, .bg = Color::kBlue}});
    EXPECT_EQ(Row(2, 5, 8), c.top);
    EXPECT_EQ(Row(5, 5, 8), c.bottom);
    for (int row = 3; row <= 4; ++row) {
      EXPECT_EQ(Row(row, 5, 1) + Row(row, 12, 1), c.side);
      EXPECT_EQ(Row(row, 6, 6), "......");
      EXPECT_EQ(screen.At(row, 5).attr, Attribute(14, 1));
    }
    // One cell to the left, to the right and below: the frame must not spill over its corners.
    EXPECT_EQ(Row(2, 4, 1) + Row(2, 13, 1) + Row(6, 5, 1), "...");
    EXPECT_EQ(screen.At(2, 8).attr, Attribute(14, 1));
    // One positioned line for the top and bottom, one for each vertical.
    ASSERT_EQ(line.sends.size(), 6u);
    // Position, colour, text and reset travel together in one send; 1;33;44 is bright yellow on
    // blue.
    EXPECT_EQ(line.sends[0], kEsc + "[2;5f" + kEsc + "[1;33;44m" + c.top + kEsc + "[0m");
  }
}

TEST_F(BoxItTest, CentresATitleThatFitsAndDropsOneThatDoesNot) {
  const std::string h2 = "\xCD";
  auto bar = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += h2;
    return s;
  };
  struct Case {
    std::string title;
    std::string top;
  };
  // Inner width 18.
  const Case cases[] = {
      {"Hi", std::string("\xC9") + bar(6) + "\xB5 Hi \xC6" + bar(6) + "\xBB"},
      {"Hey", std::string("\xC9") + bar(5) + "\xB5 Hey \xC6" + bar(6) + "\xBB"},
      {"ABCDEFGHIJKLMN", "\xC9\xB5 ABCDEFGHIJKLMN \xC6\xBB"},
      {"ABCDEFGHIJKLMNO", std::string("\xC9") + bar(18) + "\xBB"},
      {"", std::string("\xC9") + bar(18) + "\xBB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Paint(1, 23, '.', Attribute(7, 0));
    // "Hi" with its two blanks takes 4 of 18 columns, which leaves 14 and gives 14 / 2 - 1 = 6
    // bars on each side. "Hey" leaves 13, so the left side gets 5 and the right side the odd one,
    // 6. Fourteen letters are exactly width - 4 and leave no bars; fifteen are dropped.
    BoxIt(console, {.top = 1, .left = 1, .bottom = 5, .right = 20},
          {.border = BoxBorder::kDouble,
           .title = c.title,
           .titleColors = {.fg = Color::kYellow, .bg = Color::kRed}});
    // The 21st column must still be a dot, which shows that the titled edge is no wider than the
    // plain one.
    EXPECT_EQ(Row(1, 1, 21), c.top + ".");
    // The index counts from 0 and columns from 1, so at + 1 is the blank before the title, at + 2
    // its first letter, and at the bracket to its left, which keeps the frame colours. A top edge
    // without a title has no blank and skips these checks.
    const std::size_t at = c.top.find(" ");
    if (at != std::string::npos) {
      EXPECT_EQ(screen.At(1, static_cast<int>(at) + 1).attr, Attribute(14, 4));
      EXPECT_EQ(screen.At(1, static_cast<int>(at) + 2).attr, Attribute(14, 4));
      EXPECT_EQ(screen.At(1, static_cast<int>(at)).attr, Attribute(15, 0));
    }
    EXPECT_EQ(screen.At(1, 20).attr, Attribute(15, 0));
  }
}

TEST_F(BoxItTest, FillsTheInsideWhenAFillColourIsGiven) {
  struct Case {
    int fillFg, fillBg;
    bool fills;
  };
  // The last two cases differ only in whether a fill is given: black on black still fills, so the
  // presence of the colours decides and not their numbers.
  const Case cases[] = {{14, 4, true}, {0, 1, true}, {1, 0, true}, {0, 0, true}, {0, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fillFg) + " on " + std::to_string(c.fillBg));
    Paint(1, 23, '.', Attribute(7, 0));
    std::optional<Colors> fill;
    if (c.fills) fill = Colors{.fg = C(c.fillFg), .bg = C(c.fillBg)};
    BoxIt(
        console, {.top = 3, .left = 3, .bottom = 6, .right = 10},
        {.frame = {.fg = Color::kLightGrey, .bg = Color::kBlue}, .fill = fill, .fillChar = '\xB0'});
    for (int row = 4; row <= 5; ++row) {
      EXPECT_EQ(Row(row, 4, 6), c.fills ? std::string(6, '\xB0') : "......");
      if (c.fills) {
        EXPECT_EQ(screen.At(row, 4).attr, Attribute(c.fillFg, c.fillBg));
      }
      EXPECT_EQ(Row(row, 3, 1) + Row(row, 10, 1), "\xB3\xB3");
    }
    // BoxIt leaves the fill colours as the current text attribute; without a fill the attribute is
    // 15 on 0 and not the frame's colours.
    EXPECT_EQ(screen.TextAttribute(), c.fills ? Attribute(c.fillFg, c.fillBg) : Attribute(15, 0));
  }
}

TEST_F(BoxItTest, TheShadowDarkensWhatStandsUnderIt) {
  struct Case {
    int underFg, shadow, shadowFg;
  };
  // The shadow foreground is the old one less 8: 14 gives 6 and 9 gives 1. For 7 and 8 the result
  // is below 1, so grey, 8, takes its place.
  const Case cases[] = {{14, 0, 6}, {15, 2, 7}, {7, 0, 8}, {8, 0, 8}, {9, 3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.underFg) + " shadow " + std::to_string(c.shadow));
    Paint(1, 23, 'S', Attribute(c.underFg, 1));
    // A different letter in each column, 'f' in column 5 up to 'm' in column 12, proves that the
    // shadow shows the characters it read back in their old order.
    for (int col = 5; col <= 12; ++col) {
      screen.Put(7, col,
                 platform::Cell{static_cast<std::uint8_t>('a' + col), Attribute(c.underFg, 1)});
    }
    BoxIt(console, {.top = 3, .left = 3, .bottom = 6, .right = 10}, {.shadow = Shadow(c.shadow)});
    const std::uint8_t dark = Attribute(c.shadowFg, c.shadow);
    // The side shadow is two columns wide and starts one row below the top edge; the run under the
    // box starts two columns in from its left edge, at column 5.
    for (int row = 4; row <= 6; ++row) {
      for (int col = 11; col <= 12; ++col) {
        EXPECT_EQ(screen.At(row, col), (platform::Cell{'S', dark}));
      }
    }
    EXPECT_EQ(Row(7, 5, 8), "fghijklm");
    for (int col = 5; col <= 12; ++col) EXPECT_EQ(screen.At(7, col).attr, dark);
    // Beside the shadow nothing changes.
    const std::uint8_t plain = Attribute(c.underFg, 1);
    EXPECT_EQ(screen.At(3, 11).attr, plain);
    EXPECT_EQ(screen.At(3, 12).attr, plain);
    EXPECT_EQ(screen.At(7, 4).attr, plain);
    EXPECT_EQ(screen.At(7, 13).attr, plain);
    EXPECT_EQ(screen.At(8, 5).attr, plain);
    EXPECT_EQ(screen.At(4, 13).attr, plain);
  }
}

TEST_F(BoxItTest, TheShadowTakesTheForegroundOfTheLastCellOfEachRun) {
  Paint(1, 23, 'S', Attribute(14, 1));
  // This cell ends the run below the box, so its 10 sets the whole run to 10 - 8 = 2, although the
  // cells before it are 14.
  screen.Put(7, 12, platform::Cell{'z', Attribute(10, 1)});
  // This one is first in a run of two, so its 13 has no effect: the 14 in column 12 gives 6 for
  // both cells.
  screen.Put(5, 11, platform::Cell{'y', Attribute(13, 1)});
  BoxIt(console, {.top = 3, .left = 3, .bottom = 6, .right = 10}, {.shadow = Color::kBlack});
  for (int col = 5; col <= 12; ++col) EXPECT_EQ(screen.At(7, col).attr, Attribute(2, 0));
  EXPECT_EQ(screen.At(5, 11).attr, Attribute(6, 0));  // the run ends on (5, 12)
  EXPECT_EQ(screen.At(5, 11).ch, 'y');
}

TEST_F(BoxItTest, NoShadowForColoursOutsideZeroToSeven) {
  // 8 and 12 are real colours but above the background range of 0 to 7, and BoxIt itself turns
  // them down; -1 arrives as no shadow at all.
  for (int shadow : {8, -1, 12}) {
    SCOPED_TRACE(shadow);
    Paint(1, 23, 'S', Attribute(14, 1));
    BoxIt(console, {.top = 3, .left = 3, .bottom = 6, .right = 10}, {.shadow = Shadow(shadow)});
    EXPECT_EQ(screen.At(4, 11).attr, Attribute(14, 1));
    EXPECT_EQ(screen.At(7, 5).attr, Attribute(14, 1));
  }
}

TEST_F(BoxItTest, TheShadowStopsAtTheScreenEdgeAndTheTextWindow) {
  // Rows 24 and 25 are painted too, so that a shadow reaching them would be seen.
  Paint(1, 25, 'S', Attribute(14, 1));
  // The side shadow would take columns 80 and 81, of which only 80 exists. The run below the box
  // would fall on row 24 and is left out whole.
  BoxIt(console, {.top = 18, .left = 70, .bottom = 23, .right = 79}, {.shadow = Color::kBlack});
  EXPECT_EQ(screen.At(20, 80).attr, Attribute(6, 0));
  EXPECT_EQ(Row(23, 70, 10), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(screen.At(23, 80).attr, Attribute(6, 0));
  // Rows 24 and 25 are the status line's.
  EXPECT_EQ(screen.RowText(24), std::string(80, 'S'));
  EXPECT_EQ(screen.At(24, 75).attr, Attribute(14, 1));
}

TEST_F(BoxItTest, TheDownloadMenuFrame) {
  Paint(1, 23, ' ', Attribute(7, 0));
  // Without a fill and a shadow, only the frame and the title are drawn.
  BoxIt(console, {.top = 6, .left = 2, .bottom = 13, .right = 78},
        {.border = BoxBorder::kDouble,
         .title = "Download Menu",
         .titleColors = {.fg = Color::kYellow}});
  const std::string row6 = Row(6, 2, 77);
  EXPECT_EQ(row6.front(), '\xC9');
  EXPECT_EQ(row6.back(), '\xBB');
  EXPECT_NE(row6.find("\xB5 Download Menu \xC6"), std::string::npos);
  EXPECT_EQ(Row(13, 2, 1) + Row(13, 78, 1), "\xC8\xBC");
  EXPECT_EQ(Row(10, 2, 1) + Row(10, 78, 1), "\xBA\xBA");
  // The text starts at column 2, so an index into it becomes a column by adding 2; the first D is
  // that of the title.
  EXPECT_EQ(screen.At(6, row6.find('D') + 2).attr, Attribute(14, 0));
}

}  // namespace
}  // namespace dalwick::console

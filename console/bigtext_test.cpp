// Tests of BigText, PackAttr, UnpackAttr and Delay.
#include "console/bigtext.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "common/font8x8.h"
#include "console/delay.h"
#include "platform/screen.h"
#include "tests/support/fakes.h"

namespace dalwick::console {
namespace {

using platform::Cell;
using platform::CellScreen;

// The screen as text: the fill character as '#', anything else as '.'.
std::string Block(const CellScreen& screen, int row, int col, int rows, int cols, std::uint8_t fill) {
  // Each row ends in a line break, so a failed comparison prints as a picture of the letters.
  std::string out;
  for (int r = row; r < row + rows; ++r) {
    for (int c = col; c < col + cols; ++c) out += screen.At(r, c).ch == fill ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(BigText, DrawsEachCharacterAsAnEightByEightBlockOfTheFont) {
  CellScreen screen;
  // The empty fill text selects the default character 219, which is also what Block looks for.
  BigText(screen, "E!", "", 1, 1, 0x4F);
  EXPECT_EQ(Block(screen, 1, 1, 8, 16, 219),
            "#######....##...\n"
            "##.........##...\n"
            "##.........##...\n"
            "######.....##...\n"
            "##.........##...\n"
            "##..............\n"
            "#######....##...\n"
            "................\n");
  EXPECT_EQ(screen.At(1, 1), (Cell{219, 0x4F}));
}

TEST(BigText, ErrorBannerFillsRowsEightToFifteenFromColumnTwenty) {
  CellScreen screen;
  // Every cell starts as a dot in 0x07, so a clear font bit that wrote anything would show up
  // below.
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) screen.Put(r, c, Cell{'.', 0x07});
  }
  BigText(screen, "ERROR!", "#", 8, 20, PackAttr(31, 4));
  const std::string text = "ERROR!";
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell cell = screen.At(r, c);
      bool set = false;
      // Six letters of eight columns cover columns 20 to 67, and eight font rows cover rows 8 to
      // 15. All cells outside that area must still hold the dot.
      if (r >= 8 && r <= 15 && c >= 20 && c <= 67) {
        const int j = (c - 20) / 8;
        const int b = (c - 20) % 8;
        const auto& glyph = common::FontGlyph(static_cast<std::uint8_t>(text[j]));
        // The same mask as in BigText: bit 0x80 is the leftmost column of the letter.
        set = (glyph[r - 8] & (0x80 >> b)) != 0;
      }
      SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
      EXPECT_EQ(cell, set ? (Cell{'#', 207}) : (Cell{'.', 0x07}));
    }
  }
  // The banner starts in the corner of its box; the "!" ends in column 64.
  EXPECT_EQ(screen.At(8, 20).ch, '#');
  EXPECT_EQ(screen.At(9, 64).ch, '#');
}

TEST(BigText, OnlyTheFirstFillCharacterCountsAndTheEdgeClips) {
  CellScreen screen;
  BigText(screen, "II", "*-", 20, 70, 0x07);
  EXPECT_EQ(screen.At(20, 71).ch, '*');
  EXPECT_EQ(screen.At(20, 79).ch, '*');  // the second I runs off column 80
  EXPECT_EQ(screen.At(25, 73).ch, '*');  // row 26 and beyond are not there
}

TEST(PackAttr, PacksBlinkIntoBitSeven) {
  struct Case {
    int fg, bg;
    int attr;
  };
  // Blink comes from bit 16 of the foreground: 28 on 0 gives 128 + 12 = 140, and 16 on 7 gives 112
  // + 128 = 240.
  const Case cases[] = {{31, 4, 207}, {28, 0, 140}, {15, 1, 31}, {7, 0, 7}, {16, 7, 240}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fg) + " on " + std::to_string(c.bg));
    EXPECT_EQ(PackAttr(c.fg, c.bg), c.attr);
    // Unpacking can't yield -1, so a result left unset would fail the round trip.
    int fg = -1;
    int bg = -1;
    UnpackAttr(static_cast<std::uint8_t>(c.attr), fg, bg);
    EXPECT_EQ(fg, c.fg);
    EXPECT_EQ(bg, c.bg);
  }
}

TEST(Delay, SleepsEighteenTimerTicksAUnit) {
  struct Case {
    int units;
    std::chrono::milliseconds slept;
  };
  // Each expected time is a multiple of 989 ms; zero and negative units must not sleep at all.
  const Case cases[] = {{1, std::chrono::milliseconds(989)}, {2, std::chrono::milliseconds(1978)},
                        {3, std::chrono::milliseconds(2967)}, {0, std::chrono::milliseconds(0)},
                        {-4, std::chrono::milliseconds(0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    // A new clock for each case keeps the slept time from adding up across the table.
    testing::FakeClock clock(10, 0, 0);
    Delay(clock, c.units);
    EXPECT_EQ(clock.slept, c.slept);
  }
}

}  // namespace
}  // namespace dalwick::console

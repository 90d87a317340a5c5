// Tests of BigText and the attribute packing.
#include "platform/screen/big_text.h"

#include <string>

#include <gtest/gtest.h>

#include "common/font8x8.h"
#include "platform/screen/screen.h"

namespace dalwick::platform {
namespace {

// The screen as text: the fill character as '#', anything else as '.'.
std::string Block(const CellScreen& screen, int row, int col, int rows, int cols,
                  std::uint8_t fill) {
  std::string out;
  for (int r = row; r < row + rows; ++r) {
    // Only the character is compared, so attributes need checks of their own.
    for (int c = col; c < col + cols; ++c) out += screen.At(r, c).ch == fill ? '#' : '.';
    out += '\n';
  }
  return out;
}

TEST(BigText, DrawsEachCharacterAsAnEightByEightBlockOfTheFont) {
  CellScreen screen;
  BigText(screen, "E!", {.row = 1, .col = 1, .attr = 0x4F});
  // No fill was given, so the letters are drawn with 219. The second letter starts at column 9,
  // right after the eight columns of the first.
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
  // Every cell starts as a dot in 0x07, so a clear font bit that wrote even a blank would show up
  // below.
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) screen.Put(r, c, Cell{'.', 0x07});
  }
  BigText(screen, "ERROR!", {.row = 8, .col = 20, .attr = PackAttr(31, 4), .fill = "#"});
  const std::string text = "ERROR!";
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell cell = screen.At(r, c);
      bool set = false;
      // Six letters of 8 columns cover 20 to 67, and 8 font lines cover rows 8 to 15.
      if (r >= 8 && r <= 15 && c >= 20 && c <= 67) {
        const int j = (c - 20) / 8;
        const int b = (c - 20) % 8;
        const auto& glyph = common::FontGlyph(static_cast<std::uint8_t>(text[j]));
        // The leftmost dot is the high bit. Column 64 gives j = 44 / 8 = 5, the "!", and b = 44 %
        // 8 = 4, so mask 0x08.
        set = (glyph[r - 8] & (0x80 >> b)) != 0;
      }
      SCOPED_TRACE(std::to_string(r) + "," + std::to_string(c));
      // 207 is 15 for the foreground, 4 * 16 = 64 for the background and 128 for blink.
      EXPECT_EQ(cell, set ? (Cell{'#', 207}) : (Cell{'.', 0x07}));
    }
  }
  // The banner starts in the corner of its box; the "!" ends in column 64.
  EXPECT_EQ(screen.At(8, 20).ch, '#');
  EXPECT_EQ(screen.At(9, 64).ch, '#');
}

TEST(BigText, OnlyTheFirstFillCharacterCountsAndTheEdgeClips) {
  CellScreen screen;
  BigText(screen, "II", {.row = 20, .col = 70, .fill = "*-"});
  EXPECT_EQ(screen.At(20, 71).ch, '*');
  EXPECT_EQ(screen.At(20, 79).ch, '*');  // the second I runs off column 80
  EXPECT_EQ(screen.At(25, 73).ch, '*');  // row 26 and beyond are not there
}

TEST(PackAttr, PacksBlinkIntoBitSevenAndNeverFromTheBackground) {
  struct Case {
    int fg, bg;
    int attr;
  };
  // A foreground of 16 or more means blink: 28 on 0 is 12 + 128 = 140, and 16 on 7 is 0 + 112 +
  // 128 = 240.
  const Case cases[] = {{31, 4, 207}, {28, 0, 140}, {15, 1, 31},
                        {7, 0, 7},    {16, 7, 240}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fg) + " on " + std::to_string(c.bg));
    EXPECT_EQ(PackAttr(c.fg, c.bg), c.attr);
    const UnpackedAttr back = UnpackAttr(static_cast<std::uint8_t>(c.attr));
    EXPECT_EQ(back.fg, c.fg);
    EXPECT_EQ(back.bg, c.bg);
  }
  // A background above 7 keeps its low three bits and does not blink.
  const Case high[] = {{7, 8, 0x07}, {7, 9, 0x17}, {12, 15, 0x7C}, {28, 8, 0x8C}};
  for (const Case& c : high) {
    SCOPED_TRACE(std::to_string(c.fg) + " on " + std::to_string(c.bg));
    EXPECT_EQ(PackAttr(c.fg, c.bg), c.attr);
    // Attribute takes blink separately, so the foreground is split first: 28 becomes 12 with
    // blink, and background 8 drops to 0, giving 0x8C by either route.
    EXPECT_EQ(Attribute(c.fg & 15, c.bg, (c.fg & 16) != 0), c.attr);
  }
}

TEST(BigText, LeavesTheCursorOnTheLastDotAndShowsEachFontLine) {
  CellScreen screen;
  int presents = 0;
  struct Counter : Renderer {
    int& n;
    explicit Counter(int& count) : n(count) {}
    // Counts calls, not changes, so a font line without dots counts too.
    void Present(const CellScreen&) override { ++n; }
  } counter(presents);
  screen.AttachRenderer(&counter);
  BigText(screen, "I", {.row = 2, .col = 3});
  EXPECT_EQ(presents, 8);
  // BigText moves the cursor to each dot before Put, which leaves the cursor where it is, so the
  // cell under it must hold the fill.
  EXPECT_EQ(screen.At(screen.CursorRow(), screen.CursorCol()).ch, 219);
  EXPECT_GE(screen.CursorRow(), 2);
  EXPECT_LE(screen.CursorRow(), 9);
}

}  // namespace
}  // namespace dalwick::platform

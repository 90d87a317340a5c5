// Tests of the 8 x 8 font: frames join, blocks fill their halves, letters keep
// their spacing.
#include "common/font8x8.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace dalwick::common {
namespace {

// The dots of column `col` (0 leftmost) as a mask of rows, bit k for row k.
int ColumnRows(const std::array<std::uint8_t, 8>& glyph, int col) {
  int rows = 0;
  for (int k = 0; k < 8; ++k) {
    if ((glyph[k] & (0x80 >> col)) != 0) rows |= 1 << k;
  }
  return rows;
}

TEST(FontGlyph, BoxDrawingArmsMeetTheCellEdgesWhereNeighboursJoin) {
  // Arms: 0 none, 1 single, 2 double; up, down, left, right.
  struct Case {
    int ch, up, down, left, right;
  };
  const Case cases[] = {
      {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 2, 0}, {0xB6, 2, 2, 1, 0},
      {0xB7, 0, 2, 1, 0}, {0xB8, 0, 1, 2, 0}, {0xB9, 2, 2, 2, 0}, {0xBA, 2, 2, 0, 0},
      {0xBB, 0, 2, 2, 0}, {0xBC, 2, 0, 2, 0}, {0xBD, 2, 0, 1, 0}, {0xBE, 1, 0, 2, 0},
      {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1},
      {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 2},
      {0xC7, 2, 2, 0, 1}, {0xC8, 2, 0, 0, 2}, {0xC9, 0, 2, 0, 2}, {0xCA, 2, 0, 2, 2},
      {0xCB, 0, 2, 2, 2}, {0xCC, 2, 2, 0, 2}, {0xCD, 0, 0, 2, 2}, {0xCE, 2, 2, 2, 2},
      {0xCF, 1, 0, 2, 2}, {0xD0, 2, 0, 1, 1}, {0xD1, 0, 1, 2, 2}, {0xD2, 0, 2, 1, 1},
      {0xD3, 2, 0, 0, 1}, {0xD4, 1, 0, 0, 2}, {0xD5, 0, 1, 0, 2}, {0xD6, 0, 2, 0, 1},
      {0xD7, 2, 2, 1, 1}, {0xD8, 1, 1, 2, 2}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
  };
  const std::uint8_t kVertical[3] = {0x00, 0x18, 0x36};  // top or bottom row
  const int kHorizontal[3] = {0x00, 1 << 3, (1 << 2) | (1 << 4)};  // rows of an edge column
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    const auto& g = FontGlyph(static_cast<std::uint8_t>(c.ch));
    EXPECT_EQ(g[0], kVertical[c.up]);
    EXPECT_EQ(g[7], kVertical[c.down]);
    EXPECT_EQ(ColumnRows(g, 0), kHorizontal[c.left]);
    EXPECT_EQ(ColumnRows(g, 7), kHorizontal[c.right]);
  }
}

TEST(FontGlyph, BlocksFillTheirParts) {
  struct Case {
    int ch;
    std::array<std::uint8_t, 8> rows;
  };
  const Case cases[] = {
      {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0xDC, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0xDD, {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
      {0xDE, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
      {0xDF, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
      {0x00, {}},
      {0x20, {}},
      {0xFF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    EXPECT_EQ(FontGlyph(static_cast<std::uint8_t>(c.ch)), c.rows);
  }
  // The shades darken from light to dark.
  auto dots = [](int ch) {
    int n = 0;
    for (std::uint8_t row : FontGlyph(static_cast<std::uint8_t>(ch))) n += __builtin_popcount(row);
    return n;
  };
  EXPECT_LT(dots(0xB0), dots(0xB1));
  EXPECT_LT(dots(0xB1), dots(0xB2));
  EXPECT_LT(dots(0xB2), dots(0xDB));
}

TEST(FontGlyph, LettersAndDigitsKeepTheirSpacingAndDiffer) {
  std::set<std::array<std::uint8_t, 8>> seen;
  const std::string descenders = "gjpqy";
  for (int ch = 0x21; ch <= 0x7E; ++ch) {
    SCOPED_TRACE(std::string(1, static_cast<char>(ch)));
    const auto& g = FontGlyph(static_cast<std::uint8_t>(ch));
    EXPECT_TRUE(seen.insert(g).second) << "looks like another character";
    const bool alnum = std::isalnum(ch) != 0;
    if (!alnum) continue;
    EXPECT_EQ(ColumnRows(g, 7), 0) << "the eighth column separates letters";
    if (descenders.find(static_cast<char>(ch)) == std::string::npos) {
      EXPECT_EQ(g[7], 0) << "the bottom row is for descenders";
    } else {
      EXPECT_NE(g[7], 0);
    }
    EXPECT_NE(g[1] | g[2] | g[3] | g[4] | g[5], 0);
  }
}

TEST(FontGlyph, EveryPrintableCharacterOutsideBlanksHasDots) {
  for (int ch = 1; ch <= 0xFE; ++ch) {
    if (ch == 0x20) continue;
    SCOPED_TRACE(ch);
    const auto& g = FontGlyph(static_cast<std::uint8_t>(ch));
    int any = 0;
    for (std::uint8_t row : g) any |= row;
    EXPECT_NE(any, 0);
  }
}

}  // namespace
}  // namespace dalwick::common

// Tests of the 8 x 8 font: frames join, blocks fill their halves, letters keep
// their spacing.
#include "common/font8x8.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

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
  const std::uint8_t kVertical[3] = {0x00, 0x18, 0x36};            // top or bottom row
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

// A picture of `rows` drawn with the font, with a blank margin of one dot all
// round; true where a dot is set.
std::vector<std::vector<bool>> Draw(const std::vector<std::string>& rows) {
  std::vector<std::vector<bool>> dots(rows.size() * 8 + 2,
                                      std::vector<bool>(rows[0].size() * 8 + 2, false));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      const auto& g = FontGlyph(static_cast<std::uint8_t>(rows[r][c]));
      for (int k = 0; k < 8; ++k) {
        for (int b = 0; b < 8; ++b) dots[r * 8 + k + 1][c * 8 + b + 1] = (g[k] & (0x80 >> b)) != 0;
      }
    }
  }
  return dots;
}

// Numbers the blank areas of a picture (4-neighbour steps), -1 on dots.
std::vector<std::vector<int>> BlankAreas(const std::vector<std::vector<bool>>& dots) {
  const int h = static_cast<int>(dots.size());
  const int w = static_cast<int>(dots[0].size());
  std::vector<std::vector<int>> area(h, std::vector<int>(w, -1));
  int next = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (dots[y][x] || area[y][x] >= 0) continue;
      std::vector<std::pair<int, int>> todo{{y, x}};
      area[y][x] = next;
      while (!todo.empty()) {
        const auto [cy, cx] = todo.back();
        todo.pop_back();
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& s : steps) {
          const int ny = cy + s[0];
          const int nx = cx + s[1];
          if (ny < 0 || nx < 0 || ny >= h || nx >= w || dots[ny][nx] || area[ny][nx] >= 0) continue;
          area[ny][nx] = next;
          todo.push_back({ny, nx});
        }
      }
      ++next;
    }
  }
  return area;
}

TEST(FontGlyph, FramesOfEveryLineKindCloseWithoutGaps) {
  // Each frame has four blank rooms, and each run of double line a blank
  // channel between its two strokes; a gap at any join would let two of these
  // areas (or the outside) run into one.
  struct Frame {
    std::vector<std::string> rows;
    int channels;
  };
  const Frame frames[] = {
      {{"\xC9\xCD\xD1\xCD\xBB", "\xBA \xB3 \xBA", "\xC7\xC4\xC5\xC4\xB6", "\xBA \xB3 \xBA",
        "\xC8\xCD\xCF\xCD\xBC"},
       1},
      {{"\xDA\xC4\xD2\xC4\xBF", "\xB3 \xBA \xB3", "\xC6\xCD\xCE\xCD\xB5", "\xB3 \xBA \xB3",
        "\xC0\xC4\xD0\xC4\xD9"},
       1},
      {{"\xD5\xCD\xCB\xCD\xB8", "\xB3 \xBA \xB3", "\xC3\xC4\xD7\xC4\xB4", "\xB3 \xBA \xB3",
        "\xD4\xCD\xCA\xCD\xBE"},
       2},
      {{"\xD6\xC4\xC2\xC4\xB7", "\xBA \xB3 \xBA", "\xCC\xCD\xD8\xCD\xB9", "\xBA \xB3 \xBA",
        "\xD3\xC4\xC1\xC4\xBD"},
       2},
  };
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.rows[0]);
    const auto area = BlankAreas(Draw(frame.rows));
    // The centre dot of the room in character row r, column c.
    auto room = [&](int r, int c) { return area[r * 8 + 4][c * 8 + 4]; };
    const std::set<int> named = {area[0][0], room(1, 1), room(1, 3), room(3, 1), room(3, 3)};
    EXPECT_EQ(named.size(), 5u);
    EXPECT_EQ(named.count(-1), 0u);
    int areas = 0;
    for (const auto& line : area) {
      for (int a : line) areas = std::max(areas, a + 1);
    }
    EXPECT_EQ(areas, 5 + frame.channels);
  }
}

TEST(FontGlyph, EveryDrawnCharacterLooksDifferentFromTheOthers) {
  std::set<std::array<std::uint8_t, 8>> seen;
  for (int ch = 1; ch <= 0xFE; ++ch) {
    if (ch == 0x20) continue;
    SCOPED_TRACE(ch);
    EXPECT_TRUE(seen.insert(FontGlyph(static_cast<std::uint8_t>(ch))).second);
  }
}

}  // namespace
}  // namespace dalwick::common

// Large letters drawn from the 8 x 8 character font, and attribute packing.
#include "console/bigtext.h"

#include <array>

#include "common/font8x8.h"

namespace dalwick::console {

// Turns each set font bit into one screen cell, eight columns to a letter, and presents the screen
// once after the last letter. The two attribute functions convert between colour numbers and the
// byte stored in a cell.
void BigText(platform::CellScreen& screen, std::string_view text, std::string_view fillChar,
             int row, int col, std::uint8_t attr) {
  const std::uint8_t fill = fillChar.empty() ? 219 : static_cast<std::uint8_t>(fillChar[0]);
  for (std::size_t j = 0; j < text.size(); ++j) {
    const std::array<std::uint8_t, 8>& glyph = common::FontGlyph(static_cast<std::uint8_t>(text[j]));
    for (int k = 0; k < 8; ++k) {
      for (int b = 0; b < 8; ++b) {
        if ((glyph[k] & (0x80 >> b)) == 0) continue;
        screen.Put(row + k, col + 8 * static_cast<int>(j) + b, platform::Cell{fill, attr});
      }
    }
  }
  screen.Present();
}

std::uint8_t PackAttr(int fg, int bg) {
  // For 31 on 4 this is 64 | 128 | 15 = 207: background, blink bit, low four foreground bits.
  return static_cast<std::uint8_t>((bg * 16) | ((fg & 16) * 8) | (fg & 15));
}

void UnpackAttr(std::uint8_t attr, int& fg, int& bg) {
  fg = (attr & 0x80) != 0 ? (attr & 15) + 16 : attr & 15;
  bg = (attr / 16) & 7;
}

}  // namespace dalwick::console

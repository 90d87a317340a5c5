// Large letters drawn from the 8 x 8 character font (DOS module bigtext).
#include "platform/screen/big_text.h"

#include <array>

#include "common/font8x8.h"

namespace dalwick::platform {

void BigText(CellScreen& screen, std::string_view text, const BigTextLook& look) {
  if (text.empty()) return;
  const std::uint8_t fill = look.fill.empty() ? 219 : static_cast<std::uint8_t>(look.fill[0]);
  for (int k = 0; k < 8; ++k) {
    for (std::size_t j = 0; j < text.size(); ++j) {
      const std::array<std::uint8_t, 8>& glyph =
          common::FontGlyph(static_cast<std::uint8_t>(text[j]));
      for (int b = 0; b < 8; ++b) {
        if ((glyph[k] & (0x80 >> b)) == 0) continue;
        const int row = look.row + k;
        const int col = look.col + 8 * static_cast<int>(j) + b;
        // The video BIOS writes a character where the cursor stands.
        screen.SetCursor(row, col);
        screen.Put(row, col, Cell{fill, look.attr});
      }
    }
    screen.Present();
  }
}

}  // namespace dalwick::platform

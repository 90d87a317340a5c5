// A banner in 8 x 8 block letters drawn cell by cell on the screen.
#include "manager/bigtext.h"

#include "common/font8x8.h"

namespace dalwick::manager {

// Draws a banner one dot row at a time across all letters, presenting the screen after each row,
// so it appears from the top down.
void BigText(Video& video, std::string_view text, std::string_view fill, Place at,
             Colours colours) {
  const std::uint8_t attr = colours.Attribute();
  if (text.empty()) return;
  const auto fillChar = static_cast<std::uint8_t>(fill.empty() ? '\xDB' : fill.front());
  for (int g = 0; g < 8; ++g) {
    for (size_t i = 0; i < text.size(); ++i) {
      const std::uint8_t bits = common::FontGlyph(static_cast<std::uint8_t>(text[i]))[g];
      for (int bit = 0; bit < 8; ++bit) {
        // The highest bit is the leftmost dot. With at.col 5, bit 2 of the second letter lands in
        // column 5 + 8 + 2 = 15.
        if ((bits & (0x80 >> bit)) == 0) continue;
        const int r = at.row + g;
        const int c = at.col + 8 * static_cast<int>(i) + bit;
        video.screen.SetCursor(r, c);
        video.screen.Put(r, c, platform::Cell{fillChar, attr});
      }
    }
    video.screen.Present();
  }
}

}  // namespace dalwick::manager

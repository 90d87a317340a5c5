// The 8 x 8 character font of the PC's text screen, for all 256 code page 437
// characters: what large letters are built from.
#pragma once

#include <array>
#include <cstdint>

namespace dalwick::common {

/// The glyph of a code page 437 character: eight bit rows, the first the top
/// line, the most significant bit the leftmost dot.
const std::array<std::uint8_t, 8>& FontGlyph(std::uint8_t ch);

}  // namespace dalwick::common

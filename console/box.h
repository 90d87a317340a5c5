// Framed boxes on both screens: border styles, a title, a fill and a shadow (DOS module boxit).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/color.h"
#include "console/console.h"

namespace dalwick::console {

using common::Color;
using common::Colors;

/// The frame of a box, in code page 437 line characters.
enum class BoxBorder : std::uint8_t {
  kSingle = 1,
  kDouble = 2,
  kDoubleSides = 3,      // double vertical lines, single horizontal ones
  kDoubleTopBottom = 4,  // double horizontal lines, single vertical ones
  kBlank = 5,            // a frame of blanks
};

/// The corners of a box, 1-based and inclusive.
struct BoxArea {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
};

/// How a box looks. A title too long for the frame (more than its inside
/// width less 4) is dropped; without `fill` the inside is left as it stands;
/// the shadow (a background of 0..7) darkens the cells right of and below the box.
struct BoxLook {
  BoxBorder border = BoxBorder::kSingle;
  Colors frame{};
  std::optional<Colors> fill{};
  char fillChar = ' ';
  std::optional<Color> shadow{};
  std::string_view title{};
  Colors titleColors{};
};

/// Draws a framed box over `area` on both screens.
void BoxIt(Console& console, BoxArea area, const BoxLook& look);

}  // namespace dalwick::console

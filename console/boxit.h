// Framed boxes on both screens: border styles, a title, a fill and a shadow.
#pragma once

#include <string_view>

#include "console/console.h"

namespace dalwick::console {

/// Draws a framed box from (top, left) to (bottom, right): style 1 single,
/// 2 double, 3 double sides, 4 double top and bottom, others blanks. The inside
/// is filled with fillChar when fillFg or fillBg is nonzero; a title too long
/// for the frame is dropped; shadow 0..7 darkens the cells right of and below
/// the box in that background (any other value draws none).
void BoxIt(Console& console, int top, int left, int bottom, int right, int style, int fg, int bg,
           int fillFg, int fillBg, int fillChar, int shadow, std::string_view title, int titleFg,
           int titleBg);

}  // namespace dalwick::console

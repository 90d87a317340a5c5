// Large letters drawn from the 8 x 8 character font, and attribute packing.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.h"

namespace dalwick::console {

/// Draws text in 8 x 8 cell letters from (row, col): every set font bit puts the
/// first character of fillChar (the full block when empty) in attr; clear bits
/// leave the cell alone.
void BigText(platform::CellScreen& screen, std::string_view text, std::string_view fillChar,
             int row, int col, std::uint8_t attr);

/// The attribute byte of fg on bg; a foreground of 16..31 sets the blink bit.
std::uint8_t PackAttr(int fg, int bg);

/// Splits an attribute byte; a blinking one gives a foreground of 16..31.
void UnpackAttr(std::uint8_t attr, int& fg, int& bg);

}  // namespace dalwick::console

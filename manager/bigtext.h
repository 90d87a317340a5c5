// A banner in 8 x 8 block letters drawn cell by cell on the screen.
#pragma once

#include <cstdint>
#include <string_view>

#include "manager/video.h"

namespace dalwick::manager {

/// Draws the text in the 8 x 8 font from `at`: every set dot puts the
/// first character of `fill` ("\xDB" when empty) in `colours`, moving the cursor
/// there; clear dots leave the cell alone. n characters cover 8 rows, 8 x n columns.
void BigText(Video& video, std::string_view text, std::string_view fill, Place at, Colours colours);

}  // namespace dalwick::manager

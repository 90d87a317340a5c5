// Large letters drawn from the 8 x 8 character font (DOS module bigtext), for
// the door's ERROR! banner and the manager's title.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen/screen.h"

namespace dalwick::platform {

/// Where big letters start and what they are drawn with: the first character
/// of `fill` (the full block when empty) in `attr`.
struct BigTextLook {
  int row = 1;
  int col = 1;
  std::uint8_t attr = 0x07;
  std::string_view fill{};
};

/// Draws text in 8 x 8 cell letters: every set font bit puts the fill
/// character there, moving the screen's cursor onto it; clear bits leave the
/// cell alone. Each font line is shown as it is finished; n characters cover
/// 8 rows and 8 x n columns.
void BigText(CellScreen& screen, std::string_view text, const BigTextLook& look);

}  // namespace dalwick::platform

// Clearing the rest of a line on both screens (DOS module clreol).
#pragma once

#include "console/console.h"

namespace dalwick::console {

/// Clears from (row, col) to the end of that line in background bg; nothing
/// happens outside rows 1..23 and columns 1..80. Always uses ANSI.
void ClearToEol(Console& console, int row, int col, int bg);

}  // namespace dalwick::console

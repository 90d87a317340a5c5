// scrsave: a copy of the local text screen, and drawing it back on both screens.
#pragma once

#include <array>

#include "console/console.h"
#include "platform/screen/screen.h"

namespace dalwick::console {

/// The 80 x 25 cells of the local screen as they stood when saved.
using ScreenBuffer =
    std::array<platform::Cell, platform::CellScreen::kRows * platform::CellScreen::kCols>;

/// Copies the local screen, every cell with its character and attribute.
ScreenBuffer SaveScreen(const Console& console);

/// Clears both screens and draws rows 1 to 23 of the buffer again, run by run
/// of cells in one colour, so the caller gets the text window back as well;
/// the status rows are left to the status line.
void RestoreScreen(Console& console, const ScreenBuffer& buffer);

}  // namespace dalwick::console

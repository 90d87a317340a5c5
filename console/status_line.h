// The sysop's status line on rows 24 and 25 of the local screen, its key help
// page, and the caller's time bookkeeping done with every redraw.
#pragma once

#include "console/console.h"

namespace dalwick::console {

/// Recomputes the caller's times and, when the local screen shows the session,
/// draws the status line on rows 24 and 25.
void DrawStatusLine(Console& console);

/// Switches rows 24 and 25 between the status line and the sysop's key help.
void ToggleStatusHelp(Console& console);

}  // namespace dalwick::console

// clrarea: a rectangle of the screen dissolved to blanks cell by cell in random order.
#pragma once

#include "manager/video.h"

namespace dalwick::manager {

/// Blanks the area in `colours` one cell at a time in shuffled order, each
/// cell followed by RetraceDelay(1).
void ClearArea(Video& video, Area area, Colours colours);

}  // namespace dalwick::manager

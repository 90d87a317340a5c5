// A rectangle of the screen dissolved to blanks cell by cell in random order.
#pragma once

#include <cstdint>

#include "manager/video.h"

namespace dalwick::manager {

/// Blanks the rectangle in `attr` one cell at a time in shuffled order, each
/// cell followed by RetraceDelay(1).
void ClearArea(Video& video, int top, int left, int bottom, int right, std::uint8_t attr, int fast);

}  // namespace dalwick::manager

// The whole screen melted to blanks, every character walking down (or up) the code table.
#pragma once

#include <chrono>
#include <cstdint>

#include "manager/video.h"

namespace dalwick::manager {

/// How long a whole melt takes at most on the sysop's terminal, spread over its passes.
inline constexpr std::chrono::milliseconds kFadeTime{400};

/// Repeats passes over all 2000 cells until a pass finds no character but a
/// blank: a blank gets `colours`, any other character moves one code toward 32.
/// Ends with every cell a blank in `colours`. Returns the number of passes.
int FadeScreen(Video& video, Colours colours);

}  // namespace dalwick::manager

// Framed windows that can grow from their centre and cast a shadow.
#pragma once

#include <string>
#include <string_view>

#include "manager/video.h"

namespace dalwick::manager {

/// The pace of one frame of a growing window on the sysop's terminal, so the
/// explode is seen frame by frame as on the PC (the delay units come on top).
inline constexpr std::chrono::milliseconds kExplodeFramePace{15};

/// The three strings of one frame of interior width `width` in a box style
/// (1 single, 2 double, 3 double sides, 4 double top, 5 half blocks, other: blanks).
struct FrameStrings {
  std::string top, side, bottom;
};
FrameStrings BuildFrame(int style, int width);

/// Draws a framed, blank window round the interior (top, left)-(bottom, right)
/// with its title and shadow; a positive explode delay grows it from the centre
/// frame by frame (RetraceDelay of the delay after each), a negative one without pause.
/// Shadow: 0 none, -1 black and -2 dark grey to the left, -3 or less dark grey
/// to the right, positive "\xB0" cells in that attribute to the left.
void DrawWindow(Video& video, int top, int left, int bottom, int right, int style, int borderFg,
                int background, int explodeDelay, int shadow, int titleFg, std::string_view title,
                int page, int fast);

}  // namespace dalwick::manager

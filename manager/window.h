// windman: framed windows that can grow from their centre and cast a shadow.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "manager/video.h"

namespace dalwick::manager {

/// The pace of one frame of a growing window on the sysop's terminal, so the
/// explode is seen frame by frame as on the PC (the delay units come on top).
inline constexpr std::chrono::milliseconds kExplodeFramePace{15};

/// The frame's characters; any other value draws a blank panel of the same size.
enum class BoxStyle : int {
  kBlank = 0,
  kSingle = 1,
  kDouble = 2,
  kDoubleSides = 3,
  kDoubleTop = 4,
  kHalfBlocks = 5,
};

/// Where a window's shadow falls and what it is.
enum class ShadowKind {
  kNone,
  kBlackLeft,  // attributes set to black, left and below
  kGreyLeft,   // attributes set to dark grey, left and below
  kGreyRight,  // attributes set to dark grey, right and below
  kShadeLeft,  // "\xB0" characters in the shadow's colours, left and below
};
struct Shadow {
  ShadowKind kind = ShadowKind::kNone;
  Colours shade{};  // of kShadeLeft
};

/// A window: its interior (the frame lies one cell outside it), the frame and
/// title colours on one background, and how it appears.
struct Window {
  Area interior{};
  std::string_view title{};
  BoxStyle style = BoxStyle::kDouble;
  Color border = Color::kBrightWhite;
  Color background = Color::kBlack;
  Color titleColour = Color::kBrightWhite;
  Shadow shadow{};
  bool explode = false;  // grows from the centre frame by frame
  int explodeDelay = 0;  // RetraceDelay units after each frame of the explode
};

/// The three strings of one frame of interior width `width`.
struct FrameStrings {
  std::string top, side, bottom;
};
FrameStrings BuildFrame(BoxStyle style, int width);

/// Draws the framed, blank window with its title and shadow, at once or
/// growing from its centre.
void DrawWindow(Video& video, const Window& window);

}  // namespace dalwick::manager

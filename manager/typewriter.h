// typeprin: text that types itself on the screen one character at a time.
#pragma once

#include <string_view>

#include "manager/video.h"

namespace dalwick::manager {

/// How TypePrint shows each character: first in `typing`, then, after
/// RetraceDelay(delay), in `final`.
struct Typing {
  int delay = 0;
  Colours typing{};
  Colours final{};
};

/// Types the text from `at`, one character at a time.
void TypePrint(Video& video, std::string_view text, Place at, const Typing& typing);

}  // namespace dalwick::manager

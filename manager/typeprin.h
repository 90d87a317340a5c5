// Text that types itself on the screen one character at a time.
#pragma once

#include <cstdint>
#include <string_view>

#include "manager/video.h"

namespace dalwick::manager {

/// Puts each character at (row, col + i) in the typing attribute, waits
/// RetraceDelay(delay), then puts it again in the final attribute.
void TypePrint(Video& video, std::string_view text, int row, int col, int delay,
               std::uint8_t typingAttr, std::uint8_t finalAttr, int fast);

}  // namespace dalwick::manager

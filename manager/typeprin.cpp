// Text that types itself on the screen one character at a time.
#include "manager/typeprin.h"

namespace dalwick::manager {

void TypePrint(Video& video, std::string_view text, int row, int col, int delay,
               std::uint8_t typingAttr, std::uint8_t finalAttr, int fast) {
  const int page = GetVideoMode(video).page;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view ch = text.substr(i, 1);
    const int at = col + static_cast<int>(i);
    PutText(video, ch, row, at, typingAttr, page, fast);
    video.screen.Present();
    RetraceDelay(video, delay);
    PutText(video, ch, row, at, finalAttr, page, fast);
    video.screen.Present();
  }
}

}  // namespace dalwick::manager

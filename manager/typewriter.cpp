// typeprin: text that types itself on the screen one character at a time.
#include "manager/typewriter.h"

namespace dalwick::manager {

void TypePrint(Video& video, std::string_view text, Place at, const Typing& typing) {
  const std::uint8_t typingAttr = typing.typing.Attribute();
  const std::uint8_t finalAttr = typing.final.Attribute();
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view ch = text.substr(i, 1);
    const Place cell{at.row, at.col + static_cast<int>(i)};
    if (video.Hurried()) {
      // A key typed meanwhile: the rest stands there at once, in its final colours.
      PutText(video, text.substr(i), cell, finalAttr);
      video.screen.Present();
      return;
    }
    PutText(video, ch, cell, typingAttr);
    video.screen.Present();
    RetraceDelay(video, typing.delay);
    PutText(video, ch, cell, finalAttr);
    video.screen.Present();
  }
}

}  // namespace dalwick::manager

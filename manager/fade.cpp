// The whole screen melted to blanks, every character walking down (or up) the code table.
#include "manager/fade.h"

#include <algorithm>
#include <cstdlib>

namespace dalwick::manager {

int FadeScreen(Video& video, Colours colours) {
  const std::uint8_t attr = colours.Attribute();
  using platform::CellScreen;
  platform::CellScreen& screen = video.screen;
  // Each pass is shown; the passes share one short span so that the melt is
  // seen whatever the characters on the screen.
  int passesNeeded = 1;
  for (int row = 1; row <= CellScreen::kRows; ++row) {
    for (int col = 1; col <= CellScreen::kCols; ++col) {
      passesNeeded = std::max(passesNeeded, std::abs(screen.At(row, col).ch - 32) + 1);
    }
  }
  const auto pace = std::chrono::duration_cast<std::chrono::microseconds>(kFadeTime) / passesNeeded;
  int passes = 0;
  bool found = true;
  while (found) {
    found = false;
    ++passes;
    if (video.Hurried()) {
      // A key typed meanwhile: the melt ends at once, as its last pass leaves the screen.
      for (int row = 1; row <= CellScreen::kRows; ++row) {
        for (int col = 1; col <= CellScreen::kCols; ++col) screen.Put(row, col, {' ', attr});
      }
      screen.Present();
      break;
    }
    for (int row = 1; row <= CellScreen::kRows; ++row) {
      for (int col = 1; col <= CellScreen::kCols; ++col) {
        platform::Cell cell = screen.At(row, col);
        if (cell.ch == ' ') {
          if (cell.attr == attr) continue;
          cell.attr = attr;
        } else {
          found = true;
          cell.ch = static_cast<std::uint8_t>(cell.ch < ' ' ? cell.ch + 1 : cell.ch - 1);
        }
        screen.Put(row, col, cell);
      }
    }
    screen.Present();
    if (found) video.Pause(pace);
  }
  return passes;
}

}  // namespace dalwick::manager

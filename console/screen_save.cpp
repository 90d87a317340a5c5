// scrsave: saving the local screen and redrawing it on both screens, run by run.
#include "console/screen_save.h"

#include <string>

#include "console/display.h"

namespace dalwick::console {
namespace {

constexpr int kTextRows = 23;

// The colours of a cell: foreground bits 0-3, background 4-6, blink bit 7.
Colors ColorsOf(platform::Cell cell) {
  return {.fg = static_cast<Color>(cell.attr & 0x0F),
          .bg = static_cast<Color>((cell.attr >> 4) & 0x07),
          .blink = (cell.attr & 0x80) != 0};
}

bool Same(const Colors& a, const Colors& b) {
  return a.fg == b.fg && a.bg == b.bg && a.blink == b.blink;
}

// One run of cells in one colour, at the cursor. An empty run shows nothing,
// so it is not sent at all.
void ShowRun(Console& console, std::string& run, const Colors& colors, bool newLine) {
  if (!run.empty()) {
    DisplayAt(console, run, colors);
    run.clear();
  }
  if (newLine) NewLines(console, 1);
}

}  // namespace

ScreenBuffer SaveScreen(const Console& console) {
  ScreenBuffer buffer{};
  constexpr int kCols = platform::CellScreen::kCols;
  for (int row = 1; row <= platform::CellScreen::kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      buffer[(row - 1) * kCols + (col - 1)] = console.screen.At(row, col);
    }
  }
  return buffer;
}

void RestoreScreen(Console& console, const ScreenBuffer& buffer) {
  constexpr int kCols = platform::CellScreen::kCols;
  ClearScreen(console, 0);
  Colors previous = ColorsOf(buffer[0]);
  std::string run;
  for (int row = 1; row <= kTextRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      const platform::Cell cell = buffer[(row - 1) * kCols + (col - 1)];
      const Colors current = ColorsOf(cell);
      if (Same(current, previous)) {
        run += static_cast<char>(cell.ch);
      } else {
        // A change of colour: what came before in its colours, then the
        // first cell of the new colour alone.
        ShowRun(console, run, previous, false);
        const std::string first(1, static_cast<char>(cell.ch));
        DisplayAt(console, first, current);
      }
      previous = current;
    }
    ShowRun(console, run, previous, row < kTextRows);
  }
}

}  // namespace dalwick::console

// Clearing the rest of a line on both screens (DOS module clreol).
#include "console/clear_to_eol.h"

#include <string>

#include "console/display.h"

namespace dalwick::console {

void ClearToEol(Console& console, int row, int col, int bg) {
  if (row < 1 || row > 23 || col < 1 || col > 80) return;
  const AnsiPair pair = AnsiColor(console, 15, bg);
  const std::string seq = pair.prefix + pair.suffix + "\x1B[0K";
  platform::CellScreen& screen = console.screen;

  if (console.session.screenDisplay) {
    // Written through the console device, whose line feed does not know the
    // text window: on row 23 it steps onto row 24 instead of scrolling.
    const int top = screen.WindowTop();
    const int bottom = screen.WindowBottom();
    screen.SetWindow(1, platform::CellScreen::kRows);
    WriteConsoleDevice(console, row, col, seq + "\r\n");
    screen.SetWindow(top, bottom);
  }

  // A caller without ANSI would get the sequence as text: the row is simply
  // not cleared there.
  if (!console.session.localMode && console.session.ansiGraphics) {
    DisplayAt(console, "", {.fg = Color::kBlack}, {.row = row, .col = col});
    console.line.SendString(seq);
  }

  DisplayAt(console, "", {.fg = Color::kBlack},
            {.row = console.state.cursorRow, .col = console.state.cursorCol});
  screen.SetCursor(console.state.cursorRow, console.state.cursorCol);
  screen.Present();
}

}  // namespace dalwick::console

// The sysop's shell: the caller's messages around it and both screens kept.
#include "console/shell_out.h"

#include <string>

#include "console/display.h"
#include "console/door_clock.h"
#include "console/input_field.h"
#include "console/kept_value.h"
#include "console/screen_save.h"

namespace dalwick::console {

void ShellOut(Console& console) {
  ConsoleState& st = console.state;
  platform::CellScreen& screen = console.screen;
  // What the shell switches is given back on every way out.
  const ScreenBuffer saved = SaveScreen(console);
  Kept<std::int16_t> row(st.cursorRow), col(st.cursorCol);
  // The pause after the shell must not take an interrupted pause prompt's
  // "no new line" (nor end it).
  Kept<bool> noNewLineOnce(st.noNewLineOnce, false);
  // What GetKey gathered before the key stays gathered.
  Kept<std::string> typed(st.inputResult);

  // Below whatever the caller's screen holds: at a pause prompt on the last
  // row, the local window scrolls but a taller terminal does not, and the
  // message positioned on the row would land on the prompt's text.
  NewLines(console, 1);
  DisplayAt(console, "Sysop has exited to DOS ...", {.fg = Color::kLightRed},
            {.newLine = true, .atCallersCursor = true});
  NewLines(console, 1);

  // The shell gets the whole screen; a shell that does not start leaves it
  // cleared and the door goes on.
  screen.SetWindow(1, platform::CellScreen::kRows);
  screen.Clear(platform::Attribute(7, 0));
  screen.Present();
  // The caller reads the message while the sysop is away, not after.
  console.line.Flush();
  if (console.shell != nullptr) console.shell->RunShell();
  screen.Clear(platform::Attribute(7, 0));
  screen.SetWindow(1, 23);

  st.lastKeyTime = DoorSeconds(console);
  ClearScreen(console, 0);
  NewLines(console, 2);
  DisplayAt(console, "I'm back. Thanks for waiting!", {.fg = Color::kLightCyan},
            {.center = true, .newLine = true});
  PressEnter(console);

  RestoreScreen(console, saved);
  row.Restore();
  col.Restore();
  noNewLineOnce.Restore();
  typed.Restore();
  DisplayAt(console, "", {}, {.row = st.cursorRow, .col = st.cursorCol});
}

}  // namespace dalwick::console

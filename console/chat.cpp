// The sysop's chat: one shared field on a cleared screen until the sysop's Esc.
#include "console/chat.h"

#include <string>

#include "console/display.h"
#include "console/door_clock.h"
#include "console/input_field.h"
#include "console/kept_value.h"
#include "console/screen_save.h"
#include "console/status_line.h"
#include "platform/base/clock.h"

namespace dalwick::console {
namespace {

constexpr char kEsc = '\x1B';
constexpr int kMinutesPerDay = 1440;

}  // namespace

void SysopChat(Console& console) {
  record::CallerSession& s = console.session;
  ConsoleState& st = console.state;

  // What the chat switches is given back on every way out (a lost carrier
  // inside the chat's field included). The chat is always shown on the
  // local screen.
  Kept<bool> display(s.screenDisplay, true);
  const ScreenBuffer saved = SaveScreen(console);
  Kept<std::int16_t> row(st.cursorRow), col(st.cursorCol);
  // A pause prompt interrupted by the chat keeps its "no new line" for itself;
  // the chat's own lines end with one.
  Kept<bool> noNewLineOnce(st.noNewLineOnce, false);
  // What GetKey gathered before the key stays gathered.
  Kept<std::string> typed(st.inputResult);

  ClearScreen(console, 0);
  DisplayAt(console, "Sysop CHAT active at " + platform::HourMinuteText(console.clock.Now()), {},
            {.newLine = true});
  const int startMinute = DoorMinuteOfDay(console);

  Kept<std::int16_t> active(st.chatActive, 1);
  st.cursorRow = 3;
  st.cursorCol = 1;
  // Each line ends with Enter (from either side) and the next one starts;
  // only the sysop's Esc ends the field with the escape character.
  while (st.inputResult != std::string(1, kEsc)) {
    console.screen.SetCursor(st.cursorRow, st.cursorCol);
    InputField(console, {.colors = {.fg = Color::kLightGreen}, .autoEnter = true},
               {.colors = {.fg = Color::kLightCyan}});
  }
  st.inputResult.clear();
  NewLines(console, 2);
  DisplayAt(console, "Sysop CHAT ended at " + platform::HourMinuteText(console.clock.Now()), {},
            {.newLine = true});

  // A chat over midnight lasts minutes, not minus most of a day.
  int minutes = DoorMinuteOfDay(console) - startMinute;
  if (minutes < 0) minutes += kMinutesPerDay;
  s.sysopTimeAdjust -= minutes;
  DrawStatusLine(console);

  active.Restore();
  display.Restore();
  if (!s.screenDisplay) {
    console.screen.SetWindow(1, platform::CellScreen::kRows);
    console.screen.Clear(platform::Attribute(7, 0));
    console.screen.SetWindow(1, 23);
    console.screen.Present();
  }

  PressEnter(console);
  RestoreScreen(console, saved);
  row.Restore();
  col.Restore();
  noNewLineOnce.Restore();
  typed.Restore();
  DisplayAt(console, "", {}, {.row = st.cursorRow, .col = st.cursorCol});
}

}  // namespace dalwick::console

// The sysop's chat: one shared field on a cleared screen until the sysop's Esc.
#include "console/chat.h"

#include <string>

#include "console/display.h"
#include "console/door_clock.h"
#include "console/input_field.h"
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

  // The chat is always shown on the local screen.
  const bool displayWas = s.screenDisplay;
  s.screenDisplay = true;
  const ScreenBuffer saved = SaveScreen(console);
  const std::int16_t row = st.cursorRow, col = st.cursorCol;
  // A pause prompt interrupted by the chat keeps its "no new line" for itself;
  // the chat's own lines end with one.
  const bool noNewLineOnce = st.noNewLineOnce;
  st.noNewLineOnce = false;
  // What GetKey gathered before the key stays gathered.
  const std::string typed = st.inputResult;

  ClearScreen(console, 0);
  DisplayAt(console, "Sysop CHAT active at " + platform::HourMinuteText(console.clock.Now()), {},
            {.newLine = true});
  const int startMinute = DoorMinuteOfDay(console);

  st.chatActive = 1;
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
  s.sysopTimeAdjust = static_cast<std::int16_t>(s.sysopTimeAdjust - minutes);
  DrawStatusLine(console);

  st.chatActive = 0;
  s.screenDisplay = displayWas;
  if (!s.screenDisplay) {
    console.screen.SetWindow(1, platform::CellScreen::kRows);
    console.screen.Clear(platform::Attribute(7, 0));
    console.screen.SetWindow(1, 23);
    console.screen.Present();
  }

  PressEnter(console);
  RestoreScreen(console, saved);
  st.cursorRow = row;
  st.cursorCol = col;
  st.noNewLineOnce = noNewLineOnce;
  st.inputResult = typed;
  DisplayAt(console, "", {}, {.row = row, .col = col});
}

}  // namespace dalwick::console

// The sysop's keys: time, level, the three toggles, help, shell, chat, display,
// the next-action indicator and sending the caller back.
#include "console/sysop_keys.h"

#include "console/chat.h"
#include "console/shell_out.h"
#include "console/status_line.h"

namespace dalwick::console {
namespace {

using platform::Scan;
using record::CallerSession;

// The PCBoard next-action indicator: set to `mark`, or back to blank when it
// already was.
void CycleNextFlag(Console& console, const char* mark) {
  CallerSession& s = console.session;
  if (!record::IsPcboard(s.dropFileType)) return;
  s.sysopNextFlag = s.sysopNextFlag == mark ? "" : mark;
  if (s.screenDisplay) DrawStatusLine(console);
}

// Five minutes more or less for the caller, one security level up or down.
void AdjustTime(Console& console, int minutes) {
  CallerSession& s = console.session;
  s.sysopTimeAdjust -= minutes;
  DrawStatusLine(console);
}
void AdjustLevel(Console& console, int levels) {
  console.session.securityLevel += levels;
  DrawStatusLine(console);
}

// F9: the local screen goes blank while the session goes on unseen, or comes
// back with the status rows (the text is not redrawn).
void ToggleDisplay(Console& console) {
  CallerSession& s = console.session;
  platform::CellScreen& screen = console.screen;
  if (s.screenDisplay) {
    s.screenDisplay = false;
    screen.SetWindow(1, platform::CellScreen::kRows);
    screen.Clear(platform::Attribute(7, 0));
    screen.ShowCursor(false);
    screen.SetWindow(1, 23);
  } else {
    s.screenDisplay = true;
    screen.ClearRow(24, 1, platform::CellScreen::kCols, platform::Attribute(0, 7));
    screen.ClearRow(25, 1, platform::CellScreen::kCols, platform::Attribute(0, 7));
    screen.SetWindow(1, 23);
    screen.SetCursor(1, 1);
    DrawStatusLine(console);
  }
  screen.Present();
}

// A toggle shows the help page again with its new value.
void Toggle(Console& console, bool& flag) {
  flag = !flag;
  console.state.statusPage = 0;
  ToggleStatusHelp(console);
}

// The help page's texts stand as the sysop reads them, blanks included.
constexpr SysopKey kSysopKeys[] = {
    {.scan = Scan::kAltN,
     .pcboardHelp = "ALT-N = NEXT   ",
     .action = [](Console& c) { CycleNextFlag(c, "N"); }},
    {.scan = Scan::kAltX,
     .pcboardHelp = "ALT-X = DOS    ",
     .action = [](Console& c) { CycleNextFlag(c, "X"); }},
    {.scan = Scan::kUp,
     .pcboardHelp = "\x18 = Time+   ",
     .otherHelp = " \x18 = Add Time     ",
     .action = [](Console& c) { AdjustTime(c, 5); }},
    {.scan = Scan::kDown,
     .pcboardHelp = "\x19 = Time-   ",
     .otherHelp = "\x19 = Subtract Time     ",
     .action = [](Console& c) { AdjustTime(c, -5); }},
    {.scan = Scan::kRight,
     .pcboardHelp = "\x1A = Level+   ",
     .otherHelp = "\x1A = Add Level     ",
     .action = [](Console& c) { AdjustLevel(c, 1); }},
    {.scan = Scan::kLeft,
     .pcboardHelp = "\x1B = Level-",
     .otherHelp = "\x1B = Subtract Level ",
     .action = [](Console& c) { AdjustLevel(c, -1); }},
    {.scan = Scan::kHome, .action = ToggleStatusHelp},
    {.scan = Scan::kF3, .functionHelp = "F3=Print", .toggles = &CallerSession::printerOn},
    {.scan = Scan::kF4, .functionHelp = "F4=Page", .toggles = &CallerSession::pageBell},
    {.scan = Scan::kF5, .functionHelp = "F5=Shell", .action = ShellOut, .answersPause = true},
    {.scan = Scan::kF7, .functionHelp = "F7=Alarm", .toggles = &CallerSession::callerAlarm},
    {.scan = Scan::kF8,
     .functionHelp = "F8=Dump",
     .action = [](Console& c) { EndSessionFromConsole(c, SessionEnding::kFarewellScreen); }},
    {.scan = Scan::kF9, .functionHelp = "F9=Display", .action = ToggleDisplay},
    // No chat inside a chat.
    {.scan = Scan::kF10,
     .functionHelp = "F10=Chat",
     .action =
         [](Console& c) {
           if (c.state.chatActive == 0) SysopChat(c);
         }},
};

}  // namespace

std::span<const SysopKey> SysopKeys() {
  return kSysopKeys;
}

bool HandleSysopKey(Console& console, platform::Key key) {
  // Characters are typed into the field; Esc ends a running chat's line,
  // which the field sees for itself.
  if (key.scan == Scan::kNone) return false;
  for (const SysopKey& sysopKey : kSysopKeys) {
    if (sysopKey.scan != key.scan) continue;
    if (sysopKey.toggles != nullptr) {
      Toggle(console, console.session.*sysopKey.toggles);
    } else {
      sysopKey.action(console);
    }
    return sysopKey.answersPause;
  }
  return false;
}

}  // namespace dalwick::console

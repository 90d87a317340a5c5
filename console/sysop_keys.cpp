// The sysop's keys: time, level, the three toggles, help, shell, chat, display,
// the next-action indicator and sending the caller back.
#include "console/sysop_keys.h"

#include "console/chat.h"
#include "console/shell_out.h"
#include "console/status_line.h"
#include "platform/keys/keyboard.h"

namespace dalwick::console {
namespace {

constexpr int kEsc = 27;
constexpr int Extended(int scanCode) {
  return scanCode * 256;
}

// A toggle shows the help page again with its new value.
void Toggle(Console& console, bool& flag) {
  flag = !flag;
  console.state.statusPage = 0;
  ToggleStatusHelp(console);
}

// The PCBoard next-action indicator: set to `mark`, or back to blank when it
// already was.
void CycleNextFlag(Console& console, const char* mark) {
  record::CallerSession& s = console.session;
  if (!record::IsPcboard(s.dropFileType)) return;
  s.sysopNextFlag = s.sysopNextFlag == mark ? "" : mark;
  if (s.screenDisplay) DrawStatusLine(console);
}

// F9: the local screen goes blank while the session goes on unseen, or comes
// back with the status rows (the text is not redrawn).
void ToggleDisplay(Console& console) {
  record::CallerSession& s = console.session;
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

}  // namespace

bool HandleSysopKey(Console& console, int keyCode) {
  namespace scan = platform::scan;
  record::CallerSession& s = console.session;
  switch (keyCode) {
    case Extended(scan::kUp):
      s.sysopTimeAdjust = static_cast<std::int16_t>(s.sysopTimeAdjust - 5);
      DrawStatusLine(console);
      break;
    case Extended(scan::kDown):
      s.sysopTimeAdjust = static_cast<std::int16_t>(s.sysopTimeAdjust + 5);
      DrawStatusLine(console);
      break;
    case Extended(scan::kRight):
      ++s.securityLevel;
      DrawStatusLine(console);
      break;
    case Extended(scan::kLeft):
      --s.securityLevel;
      DrawStatusLine(console);
      break;
    case Extended(scan::kHome):
      ToggleStatusHelp(console);
      break;
    case Extended(scan::kF3):
      Toggle(console, s.printerOn);
      break;
    case Extended(scan::kF4):
      Toggle(console, s.pageBell);
      break;
    case Extended(scan::kF7):
      Toggle(console, s.callerAlarm);
      break;
    case Extended(scan::kF5):
      ShellOut(console);
      return true;
    case Extended(scan::kF8):
      EndSessionFromConsole(console, "Y");
    case Extended(scan::kF9):
      ToggleDisplay(console);
      break;
    case Extended(scan::kF10):
      if (console.state.chatActive == 0) SysopChat(console);
      break;
    case Extended(scan::kAltX):
      CycleNextFlag(console, "X");
      break;
    case Extended(scan::kAltN):
      CycleNextFlag(console, "N");
      break;
    case kEsc:
      // Ends a running chat's line; the field sees it (nothing else to do here).
    default:
      break;
  }
  return false;
}

}  // namespace dalwick::console

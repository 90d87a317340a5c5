// The sysop's status line and key help on rows 24 and 25 of the local screen.
#include "console/status_line.h"

#include <string>
#include <string_view>

#include "console/door_clock.h"
#include "console/sysop_keys.h"
#include "platform/base/clock.h"
#include "record/caller_session.h"

namespace dalwick::console {
namespace {

using platform::Attribute;
using platform::CellScreen;

constexpr std::uint8_t kBar = Attribute(0, 7);    // black on white
constexpr std::uint8_t kNode = Attribute(14, 4);  // yellow on red
constexpr std::uint8_t kNextFlag = Attribute(0, 7, true);

// Writes text straight into the cells from (row, col) on; returns the column after it.
int PutText(CellScreen& screen, int row, int col, std::string_view text, std::uint8_t attr) {
  for (char c : text) {
    screen.Put(row, col, platform::Cell{static_cast<std::uint8_t>(c), attr});
    ++col;
  }
  return col;
}

// The number right-aligned so that it ends in column 73: four places when
// above 999, else three.
void PutMinutes(CellScreen& screen, int row, int value) {
  const int width = value > 999 ? 4 : 3;
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text = std::string(width - text.size(), ' ') + text;
  PutText(screen, row, 74 - static_cast<int>(text.size()), text, kBar);
}

// The node number in yellow on red, two places wide for one-digit nodes.
int PutNode(CellScreen& screen, const record::CallerSession& s) {
  std::string node = std::to_string(s.nodeNumber);
  if (s.nodeNumber < 10) node += ' ';
  return PutText(screen, 24, 1, node, kNode);
}

void BeginStatusRows(CellScreen& screen) {
  screen.SetWindow(1, 25);
  screen.ClearRow(24, 1, CellScreen::kCols, kBar);
  screen.ClearRow(25, 1, CellScreen::kCols, kBar);
}

void EndStatusRows(Console& console) {
  CellScreen& screen = console.screen;
  screen.SetWindow(1, 23);
  screen.SetTextAttribute(Attribute(15, 0));
  screen.SetCursor(console.state.cursorRow, console.state.cursorCol);
  screen.ShowCursor(true);
  screen.Present();
}

// The times-on count as the status line pictures it: a thousands comma from
// 1,000 on, and a one-digit count with a blank on each side.
std::string TimesOnText(int timesOn) {
  if (timesOn < 10) return std::string(" ") + std::to_string(timesOn) + " ";
  std::string digits = std::to_string(timesOn);
  if (timesOn <= 999) return digits;
  const std::size_t thousands = digits.size() - 3;
  return digits.substr(0, thousands) + "," + digits.substr(thousands);
}

}  // namespace

void DrawStatusLine(Console& console) {
  record::CallerSession& s = console.session;
  // The caller's minutes on the door's clock, which a clock step does not move.
  record::UpdateSessionTime(s, DoorMinuteOfDay(console));
  if (!s.screenDisplay) return;

  CellScreen& screen = console.screen;
  screen.ShowCursor(false);
  console.state.statusPage = 0;
  BeginStatusRows(screen);

  int col = PutNode(screen, s);
  std::string line = "(" + s.connectSpeed;
  if (!s.localMode && s.errorCorrected) line += "E";
  line += ") " + s.userName;
  col = PutText(screen, 24, col, line, kBar);

  const std::string door = s.doorName + s.doorVersion;
  const int span = 79 - static_cast<int>(door.size());
  int doorCol = span >= 0 ? span / 2 : (span - 1) / 2;
  if (col > doorCol) doorCol = col + 2;
  PutText(screen, 24, doorCol, door, kBar);

  PutMinutes(screen, 24, s.minutesUsed);
  if (record::IsPcboard(s.dropFileType) && !s.sysopNextFlag.empty()) {
    PutText(screen, 24, 74, s.sysopNextFlag.substr(0, 1), kNextFlag);
  }
  PutText(screen, 24, 75, s.loginTime, kBar);

  PutText(screen, 25, 1, s.ansiGraphics ? "G" : "A", kBar);
  PutText(screen, 25, 3, "(" + s.lastDateOn + ")  ", kBar);
  PutText(screen, 25, 15, std::string("Sec(0)=") + std::to_string(s.securityLevel), kBar);
  PutText(screen, 25, 27,
          std::string("Times On=") + TimesOnText(s.timesOn) +
              "  Up:Dn=" + std::to_string(s.uploads) + ":" + std::to_string(s.downloads),
          kBar);
  PutText(screen, 25, 60, "HOME=Help", kBar);
  PutMinutes(screen, 25, s.timeLeft);
  PutText(screen, 25, 75, platform::HourMinuteText(console.clock.Now()), kBar);

  EndStatusRows(console);
}

void ToggleStatusHelp(Console& console) {
  record::CallerSession& s = console.session;
  ConsoleState& state = console.state;
  if (state.statusPage != 0) {
    state.statusPage = 0;
    if (s.screenDisplay) DrawStatusLine(console);
    return;
  }
  state.statusPage = 1;
  if (!s.screenDisplay) return;

  // Both rows from the sysop keys' own table: the arrows (and for PCBoard
  // the next-action keys) on row 24, the function keys on row 25, a toggle's
  // value in brackets after its key.
  const bool pcboard = record::IsPcboard(s.dropFileType);
  std::string keys, functions;
  for (const SysopKey& key : SysopKeys()) {
    keys += pcboard ? key.pcboardHelp : key.otherHelp;
    if (key.functionHelp.empty()) continue;
    functions += "  ";
    functions += key.functionHelp;
    if (key.toggles != nullptr) functions += s.*key.toggles ? "[Y]" : "[N]";
  }
  CellScreen& screen = console.screen;
  BeginStatusRows(screen);
  const int col = PutNode(screen, s);
  PutText(screen, 24, col, keys, kBar);
  PutText(screen, 25, 1, functions, kBar);
  EndStatusRows(console);
}

}  // namespace dalwick::console

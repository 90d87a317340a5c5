// The manager's ordinary console output and line entry.
#include "manager/manager_console.h"

#include <utility>
#include <vector>

#include "common/program_exit.h"
#include "manager/video.h"

namespace dalwick::manager {

using platform::CellScreen;

// Dropping the pending wrap makes the move final: even after a character in column 80, the next
// one goes to (row, col) and not to the row below.
void ManagerConsole::Locate(int row, int col) {
  pendingWrap_ = false;
  screen_.SetCursor(row, col);
}

void ManagerConsole::Color(common::Color foreground, common::Color background) {
  attr_ = platform::Attribute(static_cast<int>(foreground), static_cast<int>(background));
  screen_.SetTextAttribute(attr_);
}

// The last row has no row below it, so a newline written to the screen scrolls it and the cursor
// returns to column 1 there: text printed on row 25 ends up on row 24.
void ManagerConsole::NewLine() {
  pendingWrap_ = false;
  const int row = screen_.CursorRow();
  if (row >= CellScreen::kRows) {
    screen_.SetCursor(CellScreen::kRows, 1);
    screen_.SetTextAttribute(attr_);
    screen_.Write("\n");
    screen_.SetCursor(CellScreen::kRows, 1);
  } else {
    screen_.SetCursor(row + 1, 1);
  }
}

// A character in column 80 only notes the wrap, and the next character carries it out. So Print of
// exactly 80 characters leaves no blank row: its NewLine cancels the noted wrap and moves down
// once.
void ManagerConsole::PutChar(std::uint8_t ch) {
  if (pendingWrap_) NewLine();
  const int row = screen_.CursorRow();
  const int col = screen_.CursorCol();
  screen_.Put(row, col, platform::Cell{ch, attr_});
  if (col >= CellScreen::kCols) {
    pendingWrap_ = true;
  } else {
    screen_.SetCursor(row, col + 1);
  }
}

void ManagerConsole::PrintOn(std::string_view text) {
  for (char ch : text) PutChar(static_cast<std::uint8_t>(ch));
  screen_.Present();
}

void ManagerConsole::Print(std::string_view text) {
  PrintOn(text);
  NewLine();
  screen_.Present();
}

void ManagerConsole::ClearScreen() {
  pendingWrap_ = false;
  screen_.Clear(attr_);
  screen_.Present();
}

std::string ManagerConsole::ReadLine() {
  std::string text;
  std::vector<std::pair<int, int>> cells;  // where each echoed character went
  screen_.ShowCursor(true);
  for (;;) {
    screen_.Present();
    const std::string key = keyboard_.ReadKey();
    if (key.empty()) {
      waiter_.Wait(kKeyWait);
      continue;
    }
    if (key.front() == '\0') continue;  // extended keys mean nothing here
    const auto ch = static_cast<std::uint8_t>(key.front());
    if (ch == '\r' || ch == '\n') break;
    if (ch == kCtrlC) throw common::ProgramExit{kInterruptedExit};
    if (ch == 8 || ch == 127) {
      if (text.empty()) continue;
      // The cell comes from the list, not from the cursor, so a backspace can go back over a wrap.
      // With "ab" in columns 79 and 80 of row 10 and "c" at (11, 1), two backspaces end at (10,
      // 80).
      const auto [row, col] = cells.back();
      cells.pop_back();
      text.pop_back();
      screen_.Put(row, col, platform::Cell{' ', attr_});
      Locate(row, col);
      continue;
    }
    if (ch < 32) continue;
    // The wrap must come before the position is recorded, or the list would hold column 80 of the
    // row above for a character that lands in column 1.
    if (pendingWrap_) NewLine();
    cells.emplace_back(screen_.CursorRow(), screen_.CursorCol());
    PutChar(ch);
    text += static_cast<char>(ch);
  }
  NewLine();
  screen_.Present();
  return text;
}

std::string ManagerConsole::ReadItem() {
  return TrimBlanks(ReadLine());
}

std::string ManagerConsole::ReadWholeLine() {
  return ReadLine();
}

}  // namespace dalwick::manager

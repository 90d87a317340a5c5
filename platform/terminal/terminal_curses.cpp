// The terminal library's module (dalwick-terminal.so): the sysop's screen
// through ncurses, opened, drawn, suspended and resumed.
#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>

#include <algorithm>
#include <clocale>
#include <cstring>

#include "common/cp437.h"
#include "platform/terminal/terminal_screen.h"

namespace dalwick::platform {
namespace {

// A stand-in for terminals that cannot show Unicode: lines and blocks as ASCII.
char AsciiStandIn(std::uint8_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  if (ch == 0 || ch == 0xFF) return ' ';
  if (ch == 0xB3 || ch == 0xBA) return '|';
  if (ch == 0xC4 || ch == 0xCD) return '-';
  if (ch >= 0xB4 && ch <= 0xDA) return '+';
  if (ch >= 0xB0 && ch <= 0xB2) return '#';
  if (ch >= 0xDB && ch <= 0xDF) return '#';
  return '?';
}

// The PC numbers its colours blue-green-red, curses red-green-blue.
constexpr short kPcToCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                  COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Colour pair 0 is the terminal's own default colours, which need not be
// grey on black, so every PC colour gets a pair of its own from 1 on. An
// eight-colour terminal has only pairs 1 to 63 for the 64 combinations; the
// one left out is bright magenta on magenta, drawn as bright white on magenta.
constexpr int kLeftOut = 5 * 8 + 5;

short EightColourPair(int fg, int bg) {
  int index = bg * 8 + fg;
  if (index == kLeftOut) index = bg * 8 + 7;
  return static_cast<short>(index < kLeftOut ? index + 1 : index);
}

void Append(std::string& out, const char* capability) {
  char* text = tigetstr(const_cast<char*>(capability));
  if (text != nullptr && text != reinterpret_cast<char*>(-1)) out += text;
}

bool TerminalSize(int fd, int& rows, int& cols) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  cols = size.ws_col;
  return true;
}

}  // namespace

// The screen ncurses keeps on the sysop's terminal.
class CursesScreen : public TerminalScreen {
 public:
  CursesScreen(TerminalDevice& device, SCREEN* screen) : device_(device), screen_(screen) {}
  ~CursesScreen() override { delscreen(screen_); }
  CursesScreen(const CursesScreen&) = delete;
  CursesScreen& operator=(const CursesScreen&) = delete;

  void Present(const CellScreen& screen) override;
  void Beep() override;
  void EndProgramModes() override {
    set_term(screen_);
    endwin();
  }
  void Resume() override {
    set_term(screen_);
    reset_prog_mode();
    // Back to the screen as it was left; the renderer redraws every cell next.
    clearok(curscr, TRUE);
    wrefresh(stdscr);
  }
  std::string Capability(const char* name) const override {
    set_term(screen_);
    std::string bytes;
    Append(bytes, name);
    return bytes;
  }

 private:
  void DrawCell(int row, int col, Cell cell);

  TerminalDevice& device_;
  SCREEN* screen_;
  Cell shown_[CellScreen::kRows][CellScreen::kCols]{};
  bool valid_ = false;
  std::uint64_t version_ = 0;
  int rows_ = 0;
  int cols_ = 0;
  int cursorShown_ = -1;
};

void CursesScreen::DrawCell(int row, int col, Cell cell) {
  int fg = cell.attr & 15;
  const int bg = (cell.attr >> 4) & 7;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  std::uint8_t ch = cell.ch;
  switch (device_.colours) {
    case TerminalColours::kSixteen:
      pair = static_cast<short>(1 + bg * 16 + fg);
      break;
    case TerminalColours::kEight:
      if ((fg & 8) != 0) attrs |= A_BOLD;
      if (fg == bg) {
        // Text in its own background colour is invisible: a blank in any
        // colour shows the same and leaves the pair of that colour unused.
        ch = ' ';
        fg = bg ^ 7;
      }
      pair = EightColourPair(fg & 7, bg);
      break;
    case TerminalColours::kNone:
      if ((fg & 8) != 0) attrs |= A_BOLD;
      if (bg != 0) attrs |= A_REVERSE;
      break;
  }
  if ((cell.attr & 0x80) != 0) attrs |= A_BLINK;
  if (device_.utf8) {
    wchar_t text[2] = {static_cast<wchar_t>(common::Cp437ToUnicode(ch)), 0};
    cchar_t wide{};
    setcchar(&wide, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &wide);
  } else {
    mvwaddch(stdscr, row, col,
             static_cast<chtype>(static_cast<unsigned char>(AsciiStandIn(ch))) | attrs |
                 COLOR_PAIR(pair));
  }
}

void CursesScreen::Present(const CellScreen& screen) {
  if (!device_.active) return;
  set_term(screen_);
  int rows = LINES;
  int cols = COLS;
  if (TerminalSize(device_.outFd, rows, cols) && (rows != LINES || cols != COLS)) {
    resizeterm(rows, cols);
  }
  if (rows != rows_ || cols != cols_ || device_.redrawAll) {
    rows_ = rows;
    cols_ = cols;
    device_.redrawAll = false;
    valid_ = false;
    cursorShown_ = -1;
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  if (valid_ && screen.Version() == version_) return;
  const int shownRows = std::min(LINES, CellScreen::kRows);
  const int shownCols = std::min(COLS, CellScreen::kCols);
  for (int row = 0; row < shownRows; ++row) {
    for (int col = 0; col < shownCols; ++col) {
      const Cell cell = screen.At(row + 1, col + 1);
      if (valid_ && shown_[row][col] == cell) continue;
      shown_[row][col] = cell;
      DrawCell(row, col, cell);
    }
  }
  valid_ = true;
  version_ = screen.Version();
  const int row = screen.CursorRow() - 1;
  const int col = screen.CursorCol() - 1;
  const bool cursorFits = row < LINES && col < COLS;
  const int wanted = screen.CursorVisible() && cursorFits ? 1 : 0;
  if (wanted != cursorShown_) {
    curs_set(wanted);
    cursorShown_ = wanted;
  }
  if (cursorFits) wmove(stdscr, row, col);
  wrefresh(stdscr);
}

namespace {

// Chooses the colour pairs for the terminal's colours (after newterm).
void SetUpColours(TerminalDevice& device) {
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 16; ++fg) {
        const short colour = static_cast<short>(kPcToCurses[fg & 7] + ((fg & 8) != 0 ? 8 : 0));
        init_pair(static_cast<short>(1 + bg * 16 + fg), colour, kPcToCurses[bg]);
      }
    }
    device.colours = TerminalColours::kSixteen;
    wbkgdset(stdscr, ' ' | COLOR_PAIR(1 + 7));
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    for (int bg = 0; bg < 8; ++bg) {
      for (int fg = 0; fg < 8; ++fg) {
        if (bg * 8 + fg != kLeftOut)
          init_pair(EightColourPair(fg, bg), kPcToCurses[fg], kPcToCurses[bg]);
      }
    }
    device.colours = TerminalColours::kEight;
    wbkgdset(stdscr, ' ' | COLOR_PAIR(EightColourPair(7, 0)));
  }
}

}  // namespace

void CursesScreen::Beep() {
  if (!device_.active) return;
  set_term(screen_);
  beep();
}

namespace {

// Chooses UTF-8 output: the sysop's locale when it is UTF-8, C.UTF-8 when no
// locale was chosen at all; false when the locale names another character set.
bool UseUtf8Locale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (std::strcmp(codeset, "UTF-8") == 0) return true;
  if (std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    if (std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) return true;
    std::setlocale(LC_CTYPE, "C");
  }
  return false;
}

bool HasCapability(const char* capability) {
  char* text = tigetstr(const_cast<char*>(capability));
  return text != nullptr && text != reinterpret_cast<char*>(-1);
}

// Opens ncurses on the device's files; null when the terminal cannot be used.
TerminalScreen* OpenScreen(TerminalDevice& device, const char* type) {
  // Look the terminal up first: a newterm that fails leaves memory behind, and
  // a terminal that cannot place the cursor cannot show the screen.
  int found = 0;
  if (setupterm(type, device.outFd, &found) != OK || found != 1) return nullptr;
  const bool addressable = HasCapability("cup");
  del_curterm(cur_term);
  if (!addressable) return nullptr;
  device.utf8 = UseUtf8Locale();
  device.haveShellModes = tcgetattr(device.outFd, &device.shellModes) == 0;
  SCREEN* screen = newterm(type, device.out, device.in);
  if (screen == nullptr) return nullptr;
  set_term(screen);
  // What a signal handler writes to give the terminal back, ready before the
  // terminal leaves its own modes.
  device.restoreBytes.clear();
  if (char* cup = tigetstr(const_cast<char*>("cup"));
      cup != nullptr && cup != reinterpret_cast<char*>(-1)) {
    if (char* bottom = tiparm(cup, LINES - 1, 0)) device.restoreBytes += bottom;
  }
  Append(device.restoreBytes, "sgr0");
  Append(device.restoreBytes, "op");
  Append(device.restoreBytes, "cnorm");
  Append(device.restoreBytes, "rmcup");
  device.active = true;
  raw();
  noecho();
  nonl();
  typeahead(-1);  // keys are read by TerminalKeyboard, never by ncurses
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  SetUpColours(device);
  return new CursesScreen(device, screen);
}

}  // namespace
}  // namespace dalwick::platform

// The entry point the program looks up in the module (kOpenTerminalScreenSymbol).
extern "C" __attribute__((visibility("default"))) dalwick::platform::TerminalScreen*
DalwickOpenTerminalScreen(dalwick::platform::TerminalDevice& device, const char* type) {
  return dalwick::platform::OpenScreen(device, type);
}

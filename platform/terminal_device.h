// The open terminal shared by TerminalSession and TerminalRenderer (ncurses inside).
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <termios.h>

#include <cstdio>
#include <string>

#include "platform/unique_fd.h"

namespace dalwick::platform {

/// How many colours the terminal can show.
enum class TerminalColours { kNone, kEight, kSixteen };

/// An ncurses screen on the sysop's terminal and what is needed to give the
/// terminal back, also from a signal handler.
struct TerminalDevice {
  SCREEN* screen = nullptr;
  FILE* out = nullptr;  // the streams ncurses uses: stdout and stdin (left open), or the two below
  FILE* in = nullptr;
  UniqueFile ownedOut;  // /dev/tty, when the session opened it itself
  UniqueFile ownedIn;   // a second descriptor on it, for reading
  int outFd = -1;
  int inFd = -1;
  bool active = false;  // in the program's modes (not suspended, not ended)
  bool utf8 = false;    // the locale writes UTF-8; otherwise ASCII stand-ins
  TerminalColours colours = TerminalColours::kNone;
  termios shellModes{};
  bool haveShellModes = false;
  std::string restoreBytes;  // what endwin would write: cursor home-left, colours, cursor on
  bool redrawAll = false;    // set by Resume: the renderer draws every cell again
};

/// Chooses the colour pairs for the terminal's colours (after newterm).
void SetUpColours(TerminalDevice& device);

}  // namespace dalwick::platform

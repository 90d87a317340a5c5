// The open terminal shared by TerminalSession and the terminal library's
// module that draws on it (platform/terminal_screen.h).
#pragma once

#include <termios.h>

#include <cstdio>
#include <string>

#include "platform/base/unique_fd.h"

namespace dalwick::platform {

class TerminalScreen;

/// How many colours the terminal can show.
enum class TerminalColours { kNone, kEight, kSixteen };

/// The sysop's terminal and what is needed to give it back, also from a
/// signal handler (which touches nothing but the plain fields).
struct TerminalDevice {
  TerminalScreen* screen = nullptr;  // the terminal library's screen on it, once open
  // The streams the library uses: stdout and stdin (left open), or the two below.
  FILE* out = nullptr;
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
  bool redrawAll = false;    // set by Resume: the renderer draws every cell next
};

}  // namespace dalwick::platform

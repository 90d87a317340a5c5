// Which terminal, if any, shows the sysop's screen and gives the sysop's keys
// and shell: never one that may be the caller's.
#pragma once

#include <string>

#include "platform/base/environment.h"

namespace dalwick::platform {

/// What the door is started as, for the choice of the sysop's terminal.
struct TerminalRules {
  /// The caller's line is standard input and output (DALWICK_LINE=stdio).
  bool callerOnStdio = false;
  /// DALWICK_LINE's handle ("fd:N") or device path, when it names one: a
  /// terminal that is the caller's line is never the sysop's.
  std::string lineSetting{};
  /// LOCAL on the command line: the sysop runs the door at this terminal.
  bool localSession = false;
  /// The descriptors that are standard input and output (tests pass a pty's).
  int in = 0;
  int out = 1;
};

/// The sysop's terminal as chosen.
struct TerminalChoice {
  enum class Kind {
    kNone,             // headless: no screen, no keys, no shell
    kStandardStreams,  // standard input and output
    kProcessTerminal,  // the process's terminal (/dev/tty)
  };
  Kind kind = Kind::kNone;
  /// The terminal's device ("/dev/pts/3"): the one taken, or the one refused.
  std::string device;
  /// Which terminal was refused ("standard input's terminal").
  std::string refusedWhere;
  /// Why it was refused: the sign of a remote login; empty when none was refused.
  std::string refusedSign;

  bool refused() const { return !refusedSign.empty(); }
};

/// Standard input and output when they are a terminal and not the caller's
/// line; else the process's terminal unless that is the caller's (their
/// controlling terminal); else none. A terminal that DALWICK_LINE names
/// (fd:N on it, its device) is the caller's too. A terminal that shows a remote login's
/// sign is refused in a session that is not LOCAL, unless
/// DALWICK_SYSOP_TERMINAL=yes says it is the sysop's; DALWICK_SYSOP_TERMINAL=no
/// takes no terminal at all. Needs TERM set.
TerminalChoice ChooseSysopTerminal(const Environment& env, const TerminalRules& rules);

/// The one line that tells the sysop what a refusal means and which setting
/// changes it ("dalwick: standard input's terminal /dev/pts/3 is an ssh
/// login's ..."); empty when nothing was refused.
std::string RefusalMessage(const TerminalChoice& choice, const Environment& env);

/// The settings that change a refusal ("set DALWICK_LINE=stdio if ...").
std::string RefusalAdvice(const Environment& env);

/// The choice in words for --check ("standard input's terminal /dev/pts/3").
std::string ChoiceText(const TerminalChoice& choice);

}  // namespace dalwick::platform

// The sysop's shell on the local terminal: $SHELL (else /bin/sh) in the
// terminal's own modes, the door's screen taken back after it.
#pragma once

#include "platform/base/environment.h"
#include "platform/process/process.h"
#include "platform/process/sysop_shell.h"
#include "platform/terminal/terminal.h"

namespace dalwick::platform {

/// Runs the sysop's login shell on the terminal of a TerminalSession.
class TerminalShell : public SysopShell {
 public:
  TerminalShell(TerminalSession& terminal, ProcessRunner& runner, const Environment& env)
      : terminal_(terminal), runner_(runner), env_(env) {}
  /// False, and nothing happens, when the door has no terminal.
  bool RunShell() override;

 private:
  TerminalSession& terminal_;
  ProcessRunner& runner_;
  const Environment& env_;
};

/// The program of the sysop's shell: $SHELL when it names a program by its
/// full path that can be run, else /bin/sh.
std::string ShellProgram(const Environment& env);

}  // namespace dalwick::platform

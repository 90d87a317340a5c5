// The sysop's shell on the local terminal.
#include "platform/terminal/terminal_shell.h"

#include <signal.h>
#include <unistd.h>

#include <array>

namespace dalwick::platform {
namespace {

void Ignore(int) {}

// While the shell runs, the terminal's Ctrl-C, Ctrl-\ and Ctrl-Z belong to
// the shell and its jobs (the shell runs as the terminal's foreground group);
// should the door still get one (a terminal that is not its controlling one),
// it must neither end nor stop. A handler that does nothing (not SIG_IGN) is
// reset by exec, so the shell gets the defaults.
class TerminalSignalsToShell {
 public:
  TerminalSignalsToShell() {
    struct sigaction action {};
    action.sa_handler = Ignore;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &action, &saved_[i]);
  }
  ~TerminalSignalsToShell() {
    for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }
  TerminalSignalsToShell(const TerminalSignalsToShell&) = delete;
  TerminalSignalsToShell& operator=(const TerminalSignalsToShell&) = delete;

 private:
  static constexpr std::array<int, 3> kSignals{SIGINT, SIGQUIT, SIGTSTP};
  std::array<struct sigaction, 3> saved_{};
};

}  // namespace

std::string ShellProgram(const Environment& env) {
  const std::string shell = env.Get("SHELL").value_or("");
  // A login shell that is gone (uninstalled, a stale setting) still leaves the sysop one.
  if (!shell.empty() && shell.front() == '/' && access(shell.c_str(), X_OK) == 0) return shell;
  return "/bin/sh";
}

bool TerminalShell::RunShell() {
  const ChildHandles io = terminal_.Handles();
  if (terminal_.Headless() || io.in < 0) return false;
  terminal_.Suspend(/*clear=*/true);
  int status;
  {
    TerminalSignalsToShell signals;
    status = runner_.Run({ShellProgram(env_)}, io);
  }
  terminal_.Resume();
  return status >= 0;
}

}  // namespace dalwick::platform

// The sysop's shell on the local terminal.
#include "platform/terminal_shell.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>

namespace dalwick::platform {
namespace {

void Ignore(int) {}

// While the shell runs, the terminal's Ctrl-C, Ctrl-\ and Ctrl-Z belong to
// the shell and its jobs: the door, waiting in the same process group when
// the shell does no job control, must neither end nor stop. A handler that
// does nothing (not SIG_IGN) is reset by exec, so the shell gets the defaults.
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

// A shell with job control moves the terminal to its own process group; one
// killed before it could give it back would leave the door in the background.
void TakeTerminalBack(int fd) {
  if (fd < 0 || !isatty(fd) || tcgetpgrp(fd) == getpgrp()) return;
  if (tcgetsid(fd) != getsid(0)) return;
  sigset_t block, old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  sigprocmask(SIG_BLOCK, &block, &old);
  tcsetpgrp(fd, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

std::string ShellProgram(const Environment& env) {
  const std::string shell = env.Get("SHELL").value_or("");
  if (!shell.empty() && shell.front() == '/') return shell;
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
  TakeTerminalBack(io.in);
  terminal_.Resume();
  return status >= 0;
}

}  // namespace dalwick::platform

// Whether a terminal is a remote login's (ssh, telnet, rlogin): the person on
// it may be a caller, so it is not taken for the sysop's screen on a guess.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/base/environment.h"

namespace dalwick::platform {

/// One process on the way from a terminal's session leader up to init.
struct SessionProcess {
  pid_t pid = 0;
  std::string program;  // its command name ("sshd", "telnetd", "bash")
};

/// A login record (utmp) on a terminal's line.
struct LoginRecord {
  pid_t pid = 0;
  pid_t session = 0;  // the session of the process it names; 0 once that is gone
  std::string user;   // telnetd records ".telnet" until login has run
  std::string host;   // where the login came from; tmux and X terminals put their own marks here
};

/// What the system tells about one terminal.
struct TerminalFacts {
  std::string device{};                   // "/dev/pts/3"
  pid_t sessionId = 0;                    // the session whose controlling terminal it is
  std::vector<SessionProcess> session{};  // its session's leader first, then each parent
  std::vector<LoginRecord> logins{};      // login and user records on its line
};

/// The signs that the terminal is a remote login's, each in words for the
/// sysop ("sshd started its session"); none when it is not. The signs, as
/// Debian's sshd, telnetd and login leave them: SSH_TTY naming the terminal
/// (sshd sets it in the session it starts); a login record on the terminal's
/// line naming a process of the terminal's session or one of its parents
/// (login names the shell it starts, sshd and telnetd the session's leader),
/// with a network host (sshd, telnetd, login -h); a remote-login
/// daemon among the session leader and its parents (sshd's session process,
/// telnetd, rlogind). Marks of local terminals in the host field (tmux's
/// "tmux(PID).%N", an X display ":0") are not hosts.
std::vector<std::string> RemoteLoginSigns(const TerminalFacts& facts, const Environment& env);

/// The signs as one phrase ("a remote login's (SSH_TTY names it, ssh from
/// 10.0.0.5; sshd started its session)"); empty when there is none.
std::string RemoteLoginSign(const TerminalFacts& facts, const Environment& env);

/// The system's login records file.
const char* SystemLoginRecords();

/// Reads the facts of the terminal open on `fd` from /proc and the login
/// records at `loginRecords`; a device name alone when `fd` is no terminal.
TerminalFacts ReadTerminalFacts(int fd, const std::string& loginRecords = SystemLoginRecords());

}  // namespace dalwick::platform

// Whether the door's standard error may reach the caller: then the door's
// messages and the driver's words go to a log the sysop reads instead.
#pragma once

#include <string>

namespace dalwick::platform {

/// The descriptors that say where standard error leads.
struct ErrorOutput {
  int err = 2;
  /// Standard input and output.
  int in = 0;
  int out = 1;
  /// The caller's line is standard input and output.
  bool callerOnStdio = false;
  /// A terminal refused as a remote login's ("/dev/pts/3"), else empty.
  std::string refusedTerminal{};
  /// The caller's line once it is open; -1 before.
  int lineIn = -1;
  int lineOut = -1;
};

/// Why standard error may be the caller's, in words ("standard error is the
/// caller's terminal"); empty when it is the sysop's: a pipe (the BBS's log),
/// a file, /dev/null, a Unix socket that is not the caller's (the journal),
/// or a terminal that is neither the caller's line nor a remote login's.
/// Closed, the caller's line (the same terminal or socket), a socket that is
/// standard input's or output's (an inetd-style host), a network socket, and
/// a remote login's terminal all may be.
std::string ErrorOutputMayBeTheCallers(const ErrorOutput& where);

}  // namespace dalwick::platform

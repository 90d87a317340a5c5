// Where standard error leads, on real descriptors: the sysop's (a pipe, a
// file, /dev/null, a Unix socket, a terminal of no caller) or perhaps the
// caller's (the caller's line, an inetd-style socket, a network socket, a
// remote login's terminal, closed).
#include "platform/terminal/error_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

TEST(ErrorOutputMayBeTheCallers, TellsTheSysopsFromThePerhapsCallers) {
  testing::PtyPair pty = testing::OpenPty();
  testing::FdPair pipe = testing::OpenPipe();
  testing::FdPair unixSockets = testing::OpenSocketPair();
  testing::FdPair tcp = testing::OpenTcpPair();
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const UniqueFd devNull(open("/dev/null", O_WRONLY | O_CLOEXEC));
  int closedFd;
  {
    const UniqueFd gone(open("/dev/null", O_WRONLY | O_CLOEXEC));
    closedFd = gone.get();  // the number of a descriptor closed again
  }
  const int tty = pty.slave.get();
  const int none = pipe.first.get();  // standard input and output elsewhere
  struct Case {
    const char* name;
    ErrorOutput where;
    std::string why;
  } cases[] = {
      {"a pipe to the BBS's log", {.err = pipe.second.get(), .in = none, .out = none}, ""},
      {"a file", {.err = fileno(file), .in = none, .out = none}, ""},
      {"/dev/null", {.err = devNull.get(), .in = none, .out = none}, ""},
      {"the journal's Unix socket", {.err = unixSockets.first.get(), .in = none, .out = none}, ""},
      {"the sysop's terminal, the caller elsewhere", {.err = tty, .in = tty, .out = tty}, ""},
      {"the caller's terminal on stdio",
       {.err = tty, .in = tty, .out = tty, .callerOnStdio = true},
       "standard error is the caller's terminal"},
      {"a remote login's terminal",
       {.err = tty, .in = tty, .out = tty, .refusedTerminal = pty.slavePath},
       "standard error is a remote login's terminal"},
      {"the caller's line the drop file named",
       {.err = tty, .in = none, .out = none, .lineIn = tty, .lineOut = tty},
       "standard error is the caller's line"},
      {"the socket on standard input, as inetd leaves it",
       {.err = unixSockets.first.get(), .in = unixSockets.first.get(), .out = none},
       "standard error is the caller's socket"},
      {"a network socket",
       {.err = tcp.first.get(), .in = none, .out = none},
       "standard error is a network socket"},
      {"closed", {.err = closedFd, .in = none, .out = none}, "standard error is closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOutputMayBeTheCallers(c.where), c.why);
  }
  std::fclose(file);
}

}  // namespace
}  // namespace dalwick::platform

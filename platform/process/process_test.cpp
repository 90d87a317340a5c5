// Running programs for real: exit statuses, failures to start, and the
// caller's line as the program's standard input and output.
#include "platform/process/process.h"

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "platform/base/signals.h"
#include "platform/line/fd_stream.h"
#include "tests/support/process_state.h"
#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

using testing::FdPair;
using testing::OpenDescriptors;
using testing::OpenPipe;
using testing::OpenSocketPair;
using testing::ReadUntil;
using testing::WriteAll;

// Starts real programs through PosixProcessRunner and checks what comes back: exit statuses,
// output read from a pipe or socket pair, and the state left in the parent. Run returns only after
// the child has ended, so input is queued before the call and output is collected after it. Where
// a pipe carries the output, the test drops its own write end before reading. The last test leaves
// RunDriver by an exception and compares the descriptor count and signal mask afterwards.
TEST(PosixProcessRunner, ReportsHowTheProgramEnded) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    int result;
  };
  // A shell that kills itself through $$ gives 128 + 9 = 137, while the four programs that cannot
  // start, the empty argv among them, all give -1.
  const Case cases[] = {
      {"success", {"true"}, 0},
      {"exit status", {"sh", "-c", "exit 3"}, 3},
      {"killed", {"sh", "-c", "kill -9 $$"}, 128 + SIGKILL},
      {"not on PATH", {"dalwick-no-such-program"}, -1},
      {"no such path", {"/nonexistent/dsz"}, -1},
      {"not executable", {"/etc/passwd"}, -1},
      {"no program", {}, -1},
  };
  PosixProcessRunner runner;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runner.Run(c.argv, {}), c.result);
  }
}

TEST(PosixProcessRunner, PassesEveryArgumentAsOneWordWithoutAShell) {
  FdPair out = OpenPipe();
  PosixProcessRunner runner;
  // printf repeats its format until the arguments run out, so each one comes back in its own
  // brackets. Splitting at the blank would give [MY] and [KEY.ZIP], and a shell would expand
  // $HOME.
  ASSERT_EQ(runner.Run({"printf", "[%s]", "C:\\REG\\MY KEY.ZIP", "$HOME;*", "a'b"},
                       {-1, out.second.get()}),
            0);
  // A pipe reports end of file only once every write end is closed, and this output has no LF to
  // stop at.
  out.second.Reset();
  EXPECT_EQ(ReadUntil(out.first.get(), "\n"), "[C:\\REG\\MY KEY.ZIP][$HOME;*][a'b]");
}

TEST(PosixProcessRunner, TheProgramRunsOnTheCallersLine) {
  FdPair sockets = OpenSocketPair();
  WriteAll(sockets.second.get(), "from the caller");
  // cat runs until end of file; without this half-close it would wait for more input and Run would
  // not return.
  shutdown(sockets.second.get(), SHUT_WR);
  PosixProcessRunner runner;
  const int socket = sockets.first.get();
  EXPECT_EQ(runner.Run({"cat"}, {socket, socket}), 0);
  EXPECT_EQ(ReadUntil(sockets.second.get(), "caller"), "from the caller");
  EXPECT_GE(fcntl(socket, F_GETFD), 0) << "the line is still the door's";
}

TEST(PosixProcessRunner, TheProgramGetsBlockingHandlesAndDefaultSignals) {
  InstallProgramSignals();  // SIGPIPE and SIGXFSZ ignored, as in the door
  FdPair in = OpenPipe();
  FdPair out = OpenPipe();
  const int flags = fcntl(in.first.get(), F_GETFL);
  // O_NONBLOCK belongs to the open file description, which parent and child share, so the mode has
  // to be changed for the child and restored afterwards.
  ASSERT_EQ(fcntl(in.first.get(), F_SETFL, flags | O_NONBLOCK), 0);
  PosixProcessRunner runner;
  // The kernel's own view of the child's standard input and signal dispositions.
  ASSERT_EQ(
      runner.Run({"sh", "-c", "grep ^flags: /proc/self/fdinfo/0; grep ^SigIgn: /proc/self/status"},
                 {in.first.get(), out.second.get()}),
      0);
  out.second.Reset();
  const std::string report = testing::ReadQuiet(out.first.get());
  const auto flagsAt = report.find("flags:");
  ASSERT_NE(flagsAt, std::string::npos) << report;
  // The kernel prints these flags in octal; 6 skips the label "flags:".
  const long childFlags = std::stol(report.substr(flagsAt + 6), nullptr, 8);
  EXPECT_EQ(childFlags & O_NONBLOCK, 0) << "the program got a non-blocking standard input";
  const auto ignoredAt = report.find("SigIgn:");
  ASSERT_NE(ignoredAt, std::string::npos) << report;
  // SigIgn is a hexadecimal mask with signal n at bit n - 1, so SIGPIPE (13) is 0x1000. Ignored
  // signals stay ignored across exec unless they are reset.
  const unsigned long long ignored = std::stoull(report.substr(ignoredAt + 7), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0U) << "the program inherited an ignored SIGPIPE";
  EXPECT_EQ(ignored & (1ULL << (SIGXFSZ - 1)), 0U) << "the program inherited an ignored SIGXFSZ";
  EXPECT_EQ(fcntl(in.first.get(), F_GETFL) & O_NONBLOCK, O_NONBLOCK)
      << "the line's own mode was not put back";
}

TEST(PosixProcessRunner, ADriverRunLeftByAnExceptionLeavesNothingBehind) {
  const int held = OpenDescriptors();
  PosixProcessRunner runner;
  EXPECT_THROW(runner.RunDriver({.argv = {"sh", "-c", "echo sending >&2; exec sleep 30"},
                                 .io = {},
                                 .onErrorLine =
                                     [](std::string_view) {
                                       // The throw comes while the driver still has its 30 second
                                       // sleep ahead, so cleanup cannot count on a normal exit.
                                       throw std::runtime_error("the sysop's view failed");
                                     }}),
               std::runtime_error);
  EXPECT_EQ(OpenDescriptors(), held) << "a pipe or the signal descriptor was left open";
  sigset_t blocked;
  // With a null set this changes nothing and only reads the current mask.
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  EXPECT_FALSE(sigismember(&blocked, SIGTERM)) << "SIGTERM stays held after the run";
}

}  // namespace
}  // namespace dalwick::platform

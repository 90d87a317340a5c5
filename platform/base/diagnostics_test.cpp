// The door's sink: standard error until routed, then the sysop's log, dated,
// with standard error itself pointed there.
#include "platform/base/diagnostics.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/fakes.h"
#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// comparison in the test.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MessageSink, GoesToTheLogOnceRoutedAndTakesStandardErrorAlong) {
  char folder[] = "/tmp/dalwick-messages-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::filesystem::path log = std::filesystem::path(folder) / "TOLVANE.ERR";
  testing::FdPair err = testing::OpenPipe();
  // In a child: routing takes over the process's standard error.
  const pid_t child = fork();
  if (child == 0) {
    // The pipe takes the place of the caller's terminal: whatever still reaches it after the
    // routing would show in the parent's comparison.
    dup2(err.second.get(), STDERR_FILENO);
    testing::FakeClock clock(10, 20, 30);
    MessageSink sink(clock);
    sink.Say("dalwick: before");
    sink.RouteToFile(log.string(), "standard error is the caller's terminal");
    sink.Say("dalwick: after");
    (void)!write(STDERR_FILENO, "a library's word\n", 17);
    // A failed expectation in the child would not reach the parent's results, so the check travels
    // as the exit status. _exit also leaves out the exit handlers and buffered output copied by
    // the fork.
    _exit(sink.Destination() == log.string() + " (standard error is the caller's terminal)" ? 0
                                                                                            : 1);
  }
  // While the parent held its own copy of the write end, the pipe could not come to its end after
  // the child has gone.
  err.second.Reset();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(testing::ReadQuiet(err.first.get()), "dalwick: before\n");
  // Only the line that went through Say carries the date; the raw write lands in the log just
  // because descriptor 2 now points there.
  EXPECT_EQ(ReadAll(log), "12-21-1993 10:20:30 dalwick: after\na library's word\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace dalwick::platform

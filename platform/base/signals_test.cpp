// The programs' signals, each case in a child of its own: what ends the
// process (after the cleanups), what a visit survives, and what asks it to end.
#include "platform/base/signals.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

int gCleanupFd = -1;

void SayCleanedUp() {
  (void)!write(gCleanupFd, "c", 1);
}

TEST(ProgramSignals, EndTheProgramOrTheVisitAsTheProgramAsks) {
  struct Case {
    const char* name;
    SignalEndings endings;
    std::vector<int> raised;
    int killedBy;      // 0: the child lives on and exits 0
    int endingSignal;  // what EndingSignal says after the signals
    bool cleanedUp;
  } cases[] = {
      {"SIGTERM ends dalwadd", SignalEndings::kEndTheProgram, {SIGTERM}, SIGTERM, 0, true},
      {"SIGINT ends dalwadd", SignalEndings::kEndTheProgram, {SIGINT}, SIGINT, 0, true},
      {"SIGHUP ends dalwadd", SignalEndings::kEndTheProgram, {SIGHUP}, SIGHUP, 0, true},
      {"a visit survives SIGHUP", SignalEndings::kEndTheVisit, {SIGHUP}, 0, 0, false},
      {"SIGTERM asks a visit to end", SignalEndings::kEndTheVisit, {SIGTERM}, 0, SIGTERM, false},
      {"SIGINT asks a visit to end", SignalEndings::kEndTheVisit, {SIGINT}, 0, SIGINT, false},
      {"a second one ends it", SignalEndings::kEndTheVisit, {SIGINT, SIGTERM}, SIGTERM, 0, true},
      {"SIGQUIT ends a visit", SignalEndings::kEndTheVisit, {SIGQUIT}, SIGQUIT, 0, true},
      {"SIGPIPE is ignored", SignalEndings::kEndTheVisit, {SIGPIPE}, 0, 0, false},
      {"SIGXFSZ is ignored", SignalEndings::kEndTheProgram, {SIGXFSZ}, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FdPair cleanup = testing::OpenPipe();
    const pid_t child = fork();
    if (child == 0) {
      gCleanupFd = cleanup.second.get();
      InstallProgramSignals(c.endings);
      AtSignalEnd(SayCleanedUp);
      AtSignalEnd(SayCleanedUp);  // kept once
      for (int signal : c.raised) raise(signal);
      // Still here: the visit was asked to end, and its waits were woken.
      pollfd woken{EndingSignalHandle(), POLLIN, 0};
      const bool wakes = EndingSignalHandle() >= 0 && poll(&woken, 1, 0) == 1;
      _exit(EndingSignal() == c.endingSignal && wakes == (c.endingSignal != 0) ? 0 : 1);
    }
    cleanup.second.Reset();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (c.killedBy != 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exited " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), c.killedBy);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(testing::ReadQuiet(cleanup.first.get()), c.cleanedUp ? "c" : "");
  }
}

}  // namespace
}  // namespace dalwick::platform

// The sysop's terminal chosen on a real pty: taken, refused for a remote
// login's sign, and the settings that change it.
#include "platform/terminal/terminal_choice.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

// Drives the choice through a table of environments against one pty. Each case that gets past the
// TERM and DALWICK_SYSOP_TERMINAL=no checks takes the standard-streams branch, because both
// descriptors are the pty's slave and callerOnStdio stays false, so /dev/tty is never opened.
TEST(ChooseSysopTerminal, RefusesARemoteLoginsTerminalUnlessTheSysopSaysSo) {
  testing::PtyPair pty = testing::OpenPty();
  ASSERT_TRUE(pty.slave);
  const int fd = pty.slave.get();
  using Kind = TerminalChoice::Kind;
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> env;
    bool localSession;
    Kind kind;
    // Kept apart from kind because kNone has two forms: a remote login's sign sets refusedSign,
    // while TERM unset, "no" and the caller's own line return earlier and leave it empty.
    bool refused;
  } cases[] = {
      {"a terminal with no sign", {{"TERM", "xterm"}}, false, Kind::kStandardStreams, false},
      {"an ssh login's", {{"TERM", "xterm"}, {"SSH_TTY", pty.slavePath}}, false, Kind::kNone, true},
      {"an ssh login's that the sysop calls theirs",
       {{"TERM", "xterm"}, {"SSH_TTY", pty.slavePath}, {"DALWICK_SYSOP_TERMINAL", "yes"}},
       false,
       Kind::kStandardStreams,
       false},
      {"an ssh login's at a LOCAL session",
       {{"TERM", "xterm"}, {"SSH_TTY", pty.slavePath}},
       true,
       Kind::kStandardStreams,
       false},
      {"a terminal the sysop turned away",
       {{"TERM", "xterm"}, {"DALWICK_SYSOP_TERMINAL", "no"}},
       false,
       Kind::kNone,
       false},
      {"TERM unset", {}, false, Kind::kNone, false},
      {"the caller's line by its handle",
       {{"TERM", "xterm"}, {"DALWICK_LINE", "fd:" + std::to_string(fd)}},
       false,
       Kind::kNone,
       false},
      {"the caller's line by its device",
       {{"TERM", "xterm"}, {"DALWICK_LINE", pty.slavePath}},
       false,
       Kind::kNone,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MapEnvironment env(c.env);
    // ChooseSysopTerminal takes the caller's line from the rules, not from the environment, so
    // DALWICK_LINE is copied over here. Unset becomes "", which names no line; "fd:N" and the
    // slave's path both lead to the same device number as fd.
    const TerminalChoice choice =
        ChooseSysopTerminal(env, {.lineSetting = env.Get("DALWICK_LINE").value_or(""),
                                  .localSession = c.localSession,
                                  .in = fd,
                                  .out = fd});
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.refused(), c.refused);
    const std::string message = RefusalMessage(choice, env);
    if (c.refused) {
      // The device is filled in before the sign is looked for, so a refused choice still names its
      // terminal.
      EXPECT_EQ(choice.device, pty.slavePath);
      EXPECT_EQ(message, "dalwick: standard input's terminal " + pty.slavePath +
                             " is a remote login's (SSH_TTY names it), so it is not taken for the "
                             "sysop's screen (no "
                             "status rows, sysop keys, chat or shell there; dalwick attach still "
                             "shows the node). Set DALWICK_LINE=stdio if that terminal is the "
                             "caller's, or DALWICK_SYSOP_TERMINAL=yes if it is the sysop's own");
    } else {
      // A quiet kNone must give no message, just as a terminal that was taken.
      EXPECT_EQ(message, "");
    }
  }
}

}  // namespace
}  // namespace dalwick::platform

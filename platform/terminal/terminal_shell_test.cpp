// Which program the sysop's shell is, and a door without a terminal running none.
#include "platform/terminal/terminal_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dalwick::platform {
namespace {

// Checks the choice of the sysop's shell and the early return of RunShell, with an in-memory
// environment and a runner that starts no process. ShellProgram gets one SHELL value per case and
// must fall back to /bin/sh unless it is an executable full path. The headless test then looks at
// what reached the runner.
TEST(ShellProgram, IsTheSysopsLoginShellElseBinSh) {
  struct Case {
    const char* name;
    const char* shell;  // nullptr: unset
    std::string expected;
  } cases[] = {
      {"unset", nullptr, "/bin/sh"},
      {"empty", "", "/bin/sh"},
      {"a name without a path", "bash", "/bin/sh"},
      {"a full path", "/bin/sh", "/bin/sh"},
      {"a shell that is gone", "/nonexistent/zsh", "/bin/sh"},
      {"a file that cannot be run", "/etc/passwd", "/bin/sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapEnvironment env;
    if (c.shell != nullptr) env.Set("SHELL", c.shell);
    EXPECT_EQ(ShellProgram(env), c.expected);
  }
}

// Records what it would run.
struct RecordingRunner : ProcessRunner {
  int Run(const std::vector<std::string>& argv, ChildHandles) override {
    ran.push_back(argv);
    // Zero counts as success in RunShell, so the false expected below can only come from its check
    // for a terminal.
    return 0;
  }
  DriverOutcome RunDriver(const DriverRun&) override { return {}; }
  std::vector<std::vector<std::string>> ran;
};

TEST(TerminalShell, AHeadlessDoorStartsNoShell) {
  MapEnvironment env;  // no TERM: headless
  TerminalSession terminal(env, false);
  ASSERT_TRUE(terminal.Headless());
  RecordingRunner runner;
  TerminalShell shell(terminal, runner, env);
  EXPECT_FALSE(shell.RunShell());
  EXPECT_TRUE(runner.ran.empty());
}

}  // namespace
}  // namespace dalwick::platform

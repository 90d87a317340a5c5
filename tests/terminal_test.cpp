// End-to-end tests of the sysop's terminal: the screen demo in a real tmux
// pane, its characters, colours and keys, and the terminal left as it was.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/files.h"
#include "tests/support/process_state.h"
#include "tests/support/programs.h"
#include "tests/support/tmux_session.h"

extern char** environ;

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Demo() {
  return BinDir() + "/dalwick_screen_demo";
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The colours a text shows in, read from a capture with colour sequences:
// PC colour numbers, -1 for the terminal's default.
struct Look {
  int fg = -1;
  int bg = -1;
  bool blink = false;
  bool operator==(const Look&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Look& look) {
  return out << "fg " << look.fg << " bg " << look.bg << (look.blink ? " blink" : "");
}

Look LookOf(const std::string& capture, const std::string& text) {
  static constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  int fg = -1, bg = -1;
  bool bold = false, blink = false;
  std::string visible;
  std::vector<Look> looks;
  for (std::size_t i = 0; i < capture.size(); ++i) {
    if (capture[i] == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmhlrsu", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        std::stringstream params(capture.substr(i + 2, end - i - 2));
        std::string part;
        std::vector<int> values;
        while (std::getline(params, part, ';'))
          values.push_back(part.empty() ? 0 : std::stoi(part));
        if (values.empty()) values.push_back(0);
        for (int v : values) {
          if (v == 0)
            fg = bg = -1, bold = blink = false;
          else if (v == 1)
            bold = true;
          else if (v == 5)
            blink = true;
          else if (v == 22)
            bold = false;
          else if (v == 25)
            blink = false;
          else if (v >= 30 && v <= 37)
            fg = kAnsiToPc[v - 30];
          else if (v >= 90 && v <= 97)
            fg = kAnsiToPc[v - 90] + 8;
          else if (v == 39)
            fg = -1;
          else if (v >= 40 && v <= 47)
            bg = kAnsiToPc[v - 40];
          else if (v == 49)
            bg = -1;
        }
      }
      i = end;
      continue;
    }
    visible += capture[i];
    looks.push_back(Look{fg >= 0 && fg < 8 && bold ? fg + 8 : fg, bg, blink});
  }
  const std::size_t at = visible.find(text);
  if (at == std::string::npos) return Look{-2, -2, false};
  return looks[at];
}

class TerminalEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dalwick-terminal-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    ASSERT_TRUE(fs::exists(Demo())) << Demo();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A shell in the pane, with a prompt the tests can wait for.
  std::unique_ptr<TmuxSession> StartShell() {
    TmuxSession::Options options;
    options.command = {"/bin/sh"};
    options.env = {{"PS1", "sh$ "}, {"ENV", ""}, {"TERM", "tmux-256color"}};
    options.workDir = dir_.string();
    auto tmux = std::make_unique<TmuxSession>(options);
    EXPECT_TRUE(tmux->Started());
    EXPECT_TRUE(tmux->WaitFor("sh$")) << tmux->Capture();
    return tmux;
  }

  fs::path dir_;
};

TEST_F(TerminalEndToEnd, DrawsBoxAndTextsAtTheirPlaces) {
  struct Case {
    const char* term;
    const char* lcAll;
  };
  const Case cases[] = {
      {"tmux-256color", ""},  {"xterm-256color", ""}, {"xterm", ""},     {"screen", ""},
      {"linux", "C"},         {"vt100", ""},          {"rxvt", "POSIX"}, {"putty", ""},
      {"putty-256color", ""}, {"linux-16color", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TmuxSession::Options options;
    options.command = {Demo()};
    options.env = {{"TERM", c.term}, {"LC_ALL", c.lcAll}};
    TmuxSession tmux(options);
    ASSERT_TRUE(tmux.Started());
    ASSERT_TRUE(tmux.WaitFor("Left: 60")) << tmux.Capture();
    const std::vector<std::string> rows = tmux.Rows();
    ASSERT_GE(rows.size(), 25u);
    EXPECT_EQ(Columns(rows[1], 1, 46), "    \u2554" + Repeat("\u2550", 39) + "\u2557 ");
    for (int row = 3; row <= 7; ++row) {
      EXPECT_EQ(Columns(rows[row - 1], 5, 1), "\u2551") << row;
      EXPECT_EQ(Columns(rows[row - 1], 45, 1), "\u2551") << row;
    }
    EXPECT_EQ(Columns(rows[7], 5, 41), "\u255A" + Repeat("\u2550", 39) + "\u255D");
    EXPECT_EQ(Columns(rows[3], 10, 19), "Dalwick screen demo");
    EXPECT_EQ(Columns(rows[10], 1, 16), "  Green on black");
    EXPECT_EQ(Columns(rows[11], 20, 13), "Black on cyan");
    EXPECT_EQ(Columns(rows[12], 40, 14), "Blinking white");
    EXPECT_EQ(Columns(rows[14], 3, 30),
              "PC glyphs: \u263A\u263B\u2665\u2666\u2663\u2660 \u2591\u2592\u2593\u2588 "
              "\u00A2\u00A3\u00A5 \u03B1\u00DF\u03C0");
    EXPECT_EQ(Columns(rows[23], 1, 21), "5 (Local) Demo Caller");
    EXPECT_EQ(Columns(rows[24], 1, 18), "Press a key to end");
    EXPECT_EQ(Columns(rows[24], 70, 8), "Left: 60");
    // The cursor sits where the screen put it: row 20, column 1.
    EXPECT_EQ(tmux.Format("#{cursor_flag} #{cursor_y} #{cursor_x}"), "1 19 0");
    tmux.SendKeys({"x"});
    EXPECT_EQ(tmux.WaitForExit(), 0);
  }
}

TEST_F(TerminalEndToEnd, ShowsThePcColours) {
  struct Case {
    const char* term;
    Look magenta;  // bright magenta on magenta: eight colours have no pair left for it
    bool blinks;   // the 16-colour Linux console spends the blink bit on bright backgrounds
  };
  const Case cases[] = {
      {"tmux-256color", Look{13, 5, false}, true},  {"xterm", Look{15, 5, false}, true},
      {"linux", Look{15, 5, false}, true},          {"putty", Look{15, 5, false}, true},
      {"linux-16color", Look{13, 5, false}, false},
  };
  for (const auto& [term, magenta, blinks] : cases) {
    SCOPED_TRACE(term);
    TmuxSession::Options options;
    options.command = {Demo()};
    options.env = {{"TERM", term}};
    TmuxSession tmux(options);
    ASSERT_TRUE(tmux.WaitFor("Left: 60"));
    const std::vector<std::string> rows = tmux.Rows(true);
    std::string capture;
    for (const std::string& row : rows) capture += row + "\n";
    EXPECT_EQ(LookOf(capture, "Dalwick"), (Look{14, 1, false}));
    EXPECT_EQ(LookOf(capture, "Light red"), (Look{12, 1, false}));
    EXPECT_EQ(LookOf(capture, "Green on"), (Look{2, 0, false}));
    EXPECT_EQ(LookOf(capture, "Black on"), (Look{0, 3, false}));
    EXPECT_EQ(LookOf(capture, "Blinking"), (Look{15, 0, blinks}));
    EXPECT_EQ(LookOf(capture, "\u2554"), (Look{11, 1, false}));
    EXPECT_EQ(LookOf(capture, "5 "), (Look{14, 4, false}));
    EXPECT_EQ(LookOf(capture, "(Local)"), (Look{0, 7, false}));
    // Grey on black is drawn as such, not as whatever the terminal's default is.
    EXPECT_EQ(LookOf(capture, "PC glyphs"), (Look{7, 0, false}));
    EXPECT_EQ(LookOf(capture, "Magenta"), magenta);
    tmux.SendKeys({"x"});
    EXPECT_EQ(tmux.WaitForExit(), 0);
  }
}

TEST_F(TerminalEndToEnd, DecodesKeysFromTheTerminal) {
  TmuxSession::Options options;
  options.command = {Demo(), "--keys"};
  options.env = {{"TERM", "tmux-256color"}};
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.WaitFor("q ends"));
  struct Case {
    const char* key;    // a tmux key name, or raw bytes when `raw` is set
    const char* codes;  // what the demo shows: the bytes of the PC key code
    bool raw = false;
  };
  const Case cases[] = {
      {"Up", "0 72"},
      {"Down", "0 80"},
      {"Left", "0 75"},
      {"Right", "0 77"},
      {"Home", "0 71"},
      {"F3", "0 61"},
      {"F4", "0 62"},
      {"F5", "0 63"},
      {"F7", "0 65"},
      {"F8", "0 66"},
      {"F9", "0 67"},
      {"F10", "0 68"},
      {"M-x", "0 45"},
      {"M-n", "0 49"},
      {"Escape", "27"},
      {"Enter", "13"},
      {"BSpace", "8"},
      {"a", "97"},
      {"Escape", "27"},
      {"Z", "90"},
      {"\x1b[[C", "0 61", true},   // the Linux console's F3
      {"\x1b[13~", "0 61", true},  // PuTTY's F3
      {"\x1b[1~", "0 71", true},   // Home on screen and PuTTY
      {"\xC3\xA9", "130", true},   // e acute typed on a UTF-8 terminal
  };
  int count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    if (c.raw)
      tmux.SendBytes(c.key);
    else
      tmux.SendKeys({c.key});
    ++count;
    const std::string shown = "Key " + std::to_string(count) + ": " + c.codes + ".";
    EXPECT_TRUE(tmux.WaitFor(shown, 5s)) << "wanted " << shown << "\n" << tmux.Row(20);
  }
  tmux.SendKeys({"q"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST_F(TerminalEndToEnd, LeavesTheTerminalAsItWasOnEveryWayOut) {
  struct Case {
    const char* how;
    const char* key;  // the key that ends the program, or nullptr
    int signal;       // the signal that ends it, or 0
    int status;       // -1: any failure status
  };
  const Case cases[] = {
      {"return from main", "x", 0, 0},
      {"std::exit", "E", 0, 3},
      {"exception unwinding to main", "P", 0, 4},
      {"SIGTERM", nullptr, SIGTERM, 128 + SIGTERM},
      {"SIGINT", nullptr, SIGINT, 128 + SIGINT},
      {"SIGHUP", nullptr, SIGHUP, 128 + SIGHUP},
      {"SIGQUIT", nullptr, SIGQUIT, 128 + SIGQUIT},
      {"SIGABRT", nullptr, SIGABRT, 128 + SIGABRT},
      {"SIGSEGV", nullptr, SIGSEGV, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto tmux = StartShell();
    // A script, so that the interactive shell does not give up its command
    // line when the program dies of SIGINT. The program's error output goes
    // to a file: a sanitizer's crash report would scroll the pane.
    std::ofstream(dir_ / "run.sh")
        << "stty -a > before.txt\n"
        << "sh -c 'echo $$ > demo.pid; exec \"$0\"' '" << Demo() << "' 2> demo.err\n"
        << "echo \"status=$?\"\n"
        << "stty -a > after.txt\n"
        << "echo DONE\n";
    tmux->SendText("sh run.sh\n");
    ASSERT_TRUE(tmux->WaitFor("Left: 60")) << tmux->Capture();
    EXPECT_EQ(tmux->Format("#{alternate_on}"), "1");
    // The screen on the pane is not yet the program waiting: on a busy
    // machine it may still be drawing. Each way out starts from its key wait.
    const int pid = std::stoi(ReadFile(dir_ / "demo.pid"));
    ASSERT_TRUE(tmux->WaitUntil([&] { return WaitsForInput(pid); })) << tmux->Capture();
    if (c.key != nullptr) {
      tmux->SendKeys({c.key});
    } else {
      ASSERT_EQ(kill(pid, c.signal), 0);
    }
    ASSERT_TRUE(tmux->WaitFor("DONE")) << tmux->Capture();
    const std::string capture = tmux->Capture();
    if (c.status >= 0) {
      EXPECT_NE(capture.find("status=" + std::to_string(c.status) + "\n"), std::string::npos)
          << capture;
    } else {
      EXPECT_EQ(capture.find("status=0\n"), std::string::npos) << capture;
    }
    // The shell's own screen is back, with its modes, a visible cursor and plain colours.
    EXPECT_NE(capture.find("sh$ sh run.sh\n"), std::string::npos) << capture;
    EXPECT_EQ(capture.find("Dalwick screen demo"), std::string::npos) << capture;
    EXPECT_EQ(ReadFile(dir_ / "before.txt"), ReadFile(dir_ / "after.txt"));
    EXPECT_FALSE(ReadFile(dir_ / "before.txt").empty());
    EXPECT_EQ(tmux->Format("#{cursor_flag} #{alternate_on} #{keypad_cursor_flag} #{keypad_flag}"),
              "1 0 0 0");
    std::string colours;
    for (const std::string& row : tmux->Rows(true)) colours += row + "\n";
    EXPECT_EQ(LookOf(colours, "DONE"), (Look{-1, -1, false}));
    fs::remove(dir_ / "demo.pid");
  }
}

TEST_F(TerminalEndToEnd, SuspendGivesTheShellItsModesAndResumeRedraws) {
  auto tmux = StartShell();
  std::ofstream(dir_ / "run.sh") << "stty -a > before.txt\n"
                                 << "'" << Demo() << "' --keys --shell "
                                 << "'stty -a > suspended.txt; echo SHELL-WAS-HERE'\n"
                                 << "stty -a > after.txt\n"
                                 << "echo DONE\n";
  tmux->SendText("sh run.sh\n");
  ASSERT_TRUE(tmux->WaitFor("q ends")) << tmux->Capture();
  tmux->SendKeys({"!"});
  ASSERT_TRUE(tmux->WaitFor("Shell status 0.")) << tmux->Capture();
  EXPECT_EQ(ReadFile(dir_ / "suspended.txt"), ReadFile(dir_ / "before.txt"));
  // The whole screen is back, and the keys come raw again.
  EXPECT_EQ(Columns(tmux->Row(2), 1, 46), "    \u2554" + Repeat("\u2550", 39) + "\u2557 ");
  EXPECT_EQ(tmux->Capture().find("SHELL-WAS-HERE"), std::string::npos);
  tmux->SendKeys({"Up"});
  EXPECT_TRUE(tmux->WaitFor("Key 1: 0 72.")) << tmux->Capture();
  tmux->SendKeys({"q"});
  ASSERT_TRUE(tmux->WaitFor("DONE"));
  EXPECT_EQ(ReadFile(dir_ / "after.txt"), ReadFile(dir_ / "before.txt"));
  EXPECT_EQ(tmux->Format("#{cursor_flag} #{alternate_on}"), "1 0");
}

TEST_F(TerminalEndToEnd, CallerOnStdioGetsNothingAndTheSysopTheScreen) {
  auto tmux = StartShell();
  // The caller's line is a pipe and a file; the pane is the process's terminal.
  tmux->SendText("echo | '" + Demo() + "' --stdio > caller.txt; echo \"DO\"\"NE\"\n");
  ASSERT_TRUE(tmux->WaitFor("Left: 60")) << tmux->Capture();
  EXPECT_NE(tmux->Row(4).find("Dalwick screen demo"), std::string::npos);
  tmux->SendKeys({"x"});
  ASSERT_TRUE(tmux->WaitFor("DONE"));
  EXPECT_EQ(ReadFile(dir_ / "caller.txt"), "");
}

TEST_F(TerminalEndToEnd, CallerOnTheProcessTerminalKeepsTheSysopScreenOff) {
  // stdin and stdout are the pane and so is /dev/tty: that terminal is the
  // caller's, so the local screen must stay headless and draw nothing there.
  TmuxSession::Options options;
  options.command = {Demo(), "--stdio"};
  options.env = {{"TERM", "tmux-256color"}};
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.Started());
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(tmux.Capture().find("Dalwick"), std::string::npos);
}

TEST_F(TerminalEndToEnd, UnusableTerminalTypesRunHeadless) {
  const std::vector<std::vector<std::string>> commands = {
      {"env", "TERM=no-such-terminal", Demo()},
      {"env", "TERM=dumb", Demo()},
      {"env", "TERM=", Demo()},
      {"env", "-u", "TERM", Demo()},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[1]);
    TmuxSession::Options options;
    options.command = command;
    TmuxSession tmux(options);
    ASSERT_TRUE(tmux.Started());
    EXPECT_EQ(tmux.WaitForExit(), 0);
    EXPECT_EQ(tmux.Capture().find("Dalwick"), std::string::npos);
  }
}

TEST_F(TerminalEndToEnd, NoTerminalAtAllRunsHeadless) {
  // A new session has no controlling terminal; stdin is /dev/null and stdout a file.
  const fs::path out = dir_ / "out.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::string program = Demo();
  char* argv[] = {program.data(), nullptr};
  std::vector<char*> envp;
  std::string term = "TERM=xterm";
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).rfind("TERM=", 0) != 0) envp.push_back(*e);
  }
  envp.push_back(term.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, &attr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(out), "");
}

TEST_F(TerminalEndToEnd, RedrawsOnlyWhatChanged) {
  TmuxSession::Options options;
  options.command = {Demo(), "--keys"};
  options.env = {{"TERM", "tmux-256color"}};
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.WaitFor("q ends"));
  const fs::path out = dir_ / "output.bin";
  // From here on, what the program writes to its terminal goes to the file as well.
  tmux.Tmux({"pipe-pane", "-o", "-t", "test", "cat >> '" + out.string() + "'"});
  tmux.SendKeys({"a"});
  ASSERT_TRUE(tmux.WaitFor("Key 1: 97."));
  ASSERT_TRUE(tmux.WaitUntil([&] { return ReadFile(out).find("97.") != std::string::npos; }));
  // One short row changed: a few dozen bytes, where the whole screen is thousands.
  EXPECT_LT(ReadFile(out).size(), 100u) << ReadFile(out);
  tmux.SendKeys({"q"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

TEST_F(TerminalEndToEnd, SmallTerminalShowsWhatFitsAndGrowsBack) {
  TmuxSession::Options options;
  options.command = {Demo(), "--keys"};
  options.env = {{"TERM", "tmux-256color"}};
  options.width = 40;
  options.height = 10;
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.WaitFor("Dalwick screen demo"));
  EXPECT_EQ(tmux.Row(2), "    \u2554" + Repeat("\u2550", 35));
  EXPECT_EQ(tmux.Rows().size(), 10u);
  tmux.Tmux({"resize-window", "-t", "test", "-x", "80", "-y", "25"});
  tmux.SendKeys({"a"});
  ASSERT_TRUE(tmux.WaitFor("Key 1: 97."));
  EXPECT_EQ(Columns(tmux.Row(2), 1, 46), "    \u2554" + Repeat("\u2550", 39) + "\u2557 ");
  EXPECT_EQ(Columns(tmux.Row(24), 1, 21), "5 (Local) Demo Caller");
  tmux.SendKeys({"q"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
}

}  // namespace
}  // namespace dalwick::testing

// The sysop's console on a real terminal: the door in a tmux pane with a
// scripted caller on a pty; the sysop's Up, Home, F10 (a few words both ways,
// Esc) and F5 (a shell, exit) as the terminal sends them, both screens
// checked at each step, and the terminal left as it was found.
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/screen/screen.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"
#include "tests/support/tmux_session.h"
#include "tests/visit_fixture.h"  // the flag of a record

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The caller's terminal: everything the door sends, rendered on a cell screen.
class Caller {
 public:
  explicit Caller(int fd) : fd_(fd) {}

  /// Reads until `text` shows on the caller's screen; false after 15 s.
  bool WaitFor(std::string_view text) {
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    for (;;) {
      if (Shows(text)) return true;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) return Shows(text);
      received.append(buffer, static_cast<std::size_t>(n));
      screen.Write(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
  }
  bool Shows(std::string_view text) const {
    for (int row = 1; row <= platform::CellScreen::kRows; ++row) {
      if (screen.RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
  }
  void Type(std::string_view keys) { WriteAll(fd_, keys); }
  /// The caller's screen, row by row, for a failure message.
  std::string Dump() const {
    std::string rows;
    for (int row = 1; row <= platform::CellScreen::kRows; ++row)
      rows += screen.RowText(row) + "|\n";
    return rows;
  }

  std::string received;
  platform::CellScreen screen;

 private:
  int fd_;
};

class SysopConsoleOnATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dalwick-sysop-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // TRIBBS.SYS: John Smith with an ANSI terminal and 60 minutes left.
    std::ifstream fixture(fs::path(DALWICK_SOURCE_DIR) / "tests/fixtures/dropfiles/tribbs_lf.sys",
                          std::ios::binary);
    std::stringstream bytes;
    bytes << fixture.rdbuf();
    std::ofstream(dir_ / "TRIBBS.SYS", std::ios::binary) << bytes.str();
    std::ofstream(dir_ / "DALWICK.CFG", std::ios::binary)
        << (dir_ / "TRIBBS.SYS").string() << "\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n";
    // No flag for John Smith: after the greeting the door says so and ends.
    std::ofstream(dir_ / "DALWICK.DAT", std::ios::binary)
        << VisitHarness::Flag("Mary Jones", "C:\\OTHER.ZIP");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
};

TEST_F(SysopConsoleOnATerminal, TimeHelpChatAndShellFromTheSysopsKeys) {
  const std::string door = BinDir() + "/dalwick";
  ASSERT_TRUE(fs::exists(door)) << door << " is not built";
  PtyPair pty = OpenPty();
  Caller caller(pty.master.get());

  TmuxSession::Options options;
  // The shell records the terminal's modes before and after the door; the
  // pane stays after the door so that they can be compared.
  options.command = {
      "sh", "-c",
      "stty -g > before; " + door + " DALWICK.CFG; echo \"EXITED:$?\"; stty -g > after; sleep 60"};
  options.env = {{"TERM", "tmux-256color"},
                 {"LANG", "C.UTF-8"},
                 {"SHELL", "/bin/sh"},
                 {"PS1", "sysop$ "},
                 {"DALWICK_LINE", pty.slavePath}};
  if (const char* asan = std::getenv("ASAN_OPTIONS")) options.env["ASAN_OPTIONS"] = asan;
  options.workDir = dir_.string();
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.Started());

  ASSERT_TRUE(caller.WaitFor("to Continue")) << caller.received;
  ASSERT_TRUE(tmux.WaitFor("HOME=Help")) << tmux.Capture();
  const std::string greeting = caller.screen.RowText(1);
  EXPECT_NE(greeting.find("John!"), std::string::npos) << greeting;
  EXPECT_NE(tmux.Row(24).find(") John Smith"), std::string::npos) << tmux.Row(24);
  // The hour the BBS gave, or a minute less when the clock turned a minute
  // between the door's start and its first status line.
  const std::string minutesLeft = Columns(tmux.Row(25), 71, 3);
  EXPECT_TRUE(minutesLeft == " 60" || minutesLeft == " 59") << minutesLeft;
  const std::string fiveMore = minutesLeft == " 59" ? " 64" : " 65";

  // Up: five minutes more on the status line at once.
  tmux.SendKeys({"Up"});
  ASSERT_TRUE(tmux.WaitUntil([&] { return Columns(tmux.Row(25), 71, 3) == fiveMore; }))
      << tmux.Capture();

  // Home: the key help, with the toggles' brackets.
  tmux.SendKeys({"Home"});
  ASSERT_TRUE(tmux.WaitFor("= Add Time")) << tmux.Capture();
  EXPECT_EQ(Columns(tmux.Row(24), 3, 17), " \u2191 = Add Time    ");
  EXPECT_EQ(Columns(tmux.Row(25), 1, 79),
            "  F3=Print[N]  F4=Page[N]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat");

  // F10: a chat on a cleared screen, both sides typing, the sysop's Esc ends it.
  tmux.SendKeys({"F10"});
  ASSERT_TRUE(tmux.WaitFor("Sysop CHAT active at")) << tmux.Capture();
  ASSERT_TRUE(caller.WaitFor("Sysop CHAT active at"));
  EXPECT_EQ(tmux.Row(1).rfind("Sysop CHAT active at ", 0), 0u) << tmux.Row(1);
  tmux.SendText("hello John");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(caller.WaitFor("hello John")) << caller.received;
  EXPECT_EQ(caller.screen.RowText(3).substr(0, 10), "hello John");
  // The sysop's Enter took the chat to the next line before the caller types.
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Format("#{cursor_y}") == "3"; }))
      << tmux.Format("#{cursor_x},#{cursor_y}") << tmux.Capture();
  caller.Type("hi Sam\r");
  ASSERT_TRUE(tmux.WaitFor("hi Sam")) << tmux.Capture();
  EXPECT_EQ(Columns(tmux.Row(3), 1, 10), "hello John");
  EXPECT_EQ(Columns(tmux.Row(4), 1, 6), "hi Sam") << tmux.Capture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitFor("Sysop CHAT ended at")) << tmux.Capture();
  ASSERT_TRUE(caller.WaitFor("Sysop CHAT ended at"));
  ASSERT_TRUE(caller.WaitFor("to Continue"));
  caller.Type("\r");
  // Both screens are back at the greeting, the caller's rebuilt run by run.
  ASSERT_TRUE(tmux.WaitUntil([&] { return tmux.Row(1).find("John!") != std::string::npos; }))
      << tmux.Capture();
  ASSERT_TRUE(caller.WaitFor("John!"));
  EXPECT_EQ(caller.screen.RowText(1), greeting);
  EXPECT_FALSE(caller.Shows("hello John"));

  // F5: the sysop's shell on the terminal in its own modes, the caller told.
  tmux.SendKeys({"F5"});
  ASSERT_TRUE(caller.WaitFor("Sysop has exited to DOS ...")) << caller.Dump();
  ASSERT_TRUE(tmux.WaitFor("sysop$")) << tmux.Capture();
  EXPECT_EQ(tmux.Format("#{alternate_on}"), "0");
  tmux.SendText("stty -g > during; echo SHELL-$((6*7))\n");
  ASSERT_TRUE(tmux.WaitFor("SHELL-42")) << tmux.Capture();
  ASSERT_TRUE(tmux.WaitUntil([&] { return !ReadFile(dir_ / "during").empty(); }));
  EXPECT_EQ(ReadFile(dir_ / "during"), ReadFile(dir_ / "before"));
  // Ctrl-C in the shell ends its command, not the door: here the shell does
  // no job control, so the door is in the terminal's foreground group too.
  tmux.SendText("set +m; echo SLEEP-$((1+1)); sleep 30\n");
  ASSERT_TRUE(tmux.WaitFor("SLEEP-2")) << tmux.Capture();
  tmux.SendKeys({"C-c"});
  tmux.SendText("echo ALIVE-$((2+2))\n");
  ASSERT_TRUE(tmux.WaitFor("ALIVE-4")) << tmux.Capture();
  tmux.SendText("exit\n");
  ASSERT_TRUE(tmux.WaitFor("I'm back. Thanks for waiting!")) << tmux.Capture();
  ASSERT_TRUE(caller.WaitFor("I'm back. Thanks for waiting!"));
  ASSERT_TRUE(caller.WaitFor("to Continue"));
  // One Enter: it answers the shell's pause and the greeting's it interrupted,
  // and the visit goes on past the greeting on both screens.
  caller.Type("\r");
  ASSERT_TRUE(caller.WaitFor("Tagged For John Smith"));
  ASSERT_TRUE(tmux.WaitFor("Tagged For John Smith")) << tmux.Capture();
  EXPECT_EQ(Columns(tmux.Row(25), 60, 9), "HOME=Help");
  EXPECT_FALSE(caller.Shows("Sysop has exited"));

  // The visit ends.
  ASSERT_TRUE(caller.WaitFor("to Continue"));
  caller.Type("\r");
  ASSERT_TRUE(tmux.WaitFor("EXITED:0")) << tmux.Capture();
  ASSERT_TRUE(tmux.WaitUntil([&] { return !ReadFile(dir_ / "after").empty(); }));
  EXPECT_EQ(ReadFile(dir_ / "before"), ReadFile(dir_ / "after"));
  EXPECT_EQ(tmux.Format("#{cursor_flag} #{alternate_on}"), "1 0");
  // The five minutes reach the BBS: 60 left, 65 after Up, the chat given back.
  std::istringstream back(ReadFile(dir_ / "TRIBBS.SYS"));
  std::string line;
  for (int n = 1; n <= 7 && std::getline(back, line); ++n) {
  }
  const int left = std::stoi(line);
  EXPECT_GE(left, 64);
  EXPECT_LE(left, 65);
}

}  // namespace
}  // namespace dalwick::testing

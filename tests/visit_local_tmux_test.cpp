// dalwick LOCAL on a real terminal (a private tmux server): the greeting, the
// banner and the status line where they belong, a flag for SysOp found and
// declined, "Returning you to DOS", and the terminal left as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <sys/stat.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "common/caller_flag.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(LocalVisitOnATerminal, GreetsFindsTheSysopsFlagAndLeavesTheTerminalAsItWas) {
  char pattern[] = "/tmp/dalwick-local-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  std::ofstream(dir / "DALWICK.DAT", std::ios::binary) << common::FormatCallerFlag(
      {std::string(79, '-'), "SysOp", "Flag Was Created On: 12-01-1993 At: 10:00:00.", "KEY.ZIP",
       "Your Registration Key"});
  std::ofstream(dir / "KEY.ZIP") << "key";
  const char* bin = std::getenv("DALWICK_BIN_DIR");
  const std::string door = std::string(bin != nullptr ? bin : "bin") + "/dalwick";

  TmuxSession::Options options;
  // The shell waits for a line first, so the pane keeps what the door drew
  // once the alternate screen is switched off; it records the terminal's
  // modes before and after the door.
  options.command = {"sh", "-c",
                     "read go; stty -g > before; " + door +
                         " LOCAL; echo \"EXITED:$?\"; stty -g > after; sleep 30"};
  options.env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
  options.workDir = dir.string();
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.Started());
  tmux.Tmux({"set-option", "-g", "alternate-screen", "off"});
  tmux.SendKeys({"Enter"});

  ASSERT_TRUE(tmux.WaitFor("Press (ENTER) to Continue")) << tmux.Capture();
  const std::string greeting = tmux.Row(1);
  EXPECT_TRUE(greeting.rfind("Good Morning, SysOp!  Welcome To.....", 0) == 0 ||
              greeting.rfind("Good Afternoon, SysOp!  Welcome To.....", 0) == 0 ||
              greeting.rfind("Good Evening, SysOp!  Welcome To.....", 0) == 0)
      << greeting;
  std::string top = "     \u250C";
  for (int i = 0; i < 65; ++i) top += "\u2500";
  top += "\u2510";
  EXPECT_EQ(tmux.Row(3).substr(0, top.size()), top);
  EXPECT_NE(tmux.Row(8).find("\u2592"), std::string::npos);                    // the block letters
  EXPECT_EQ(tmux.Row(20).find("Local's Private File Delivery System!"), 20u);  // column 21
  EXPECT_EQ(tmux.Row(24).rfind("1 (LOCAL) SysOp", 0), 0u) << tmux.Row(24);
  EXPECT_NE(tmux.Row(24).find("Dalwick V 1.0"), std::string::npos);
  EXPECT_EQ(tmux.Row(25).rfind("G (", 0), 0u) << tmux.Row(25);
  EXPECT_NE(tmux.Row(25).find("Times On= 1 "), std::string::npos);

  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("<Y/n>:")) << tmux.Capture();
  EXPECT_EQ(tmux.Row(2), " Caller Flag Found!");
  EXPECT_EQ(tmux.Row(4), " SysOp");
  EXPECT_EQ(tmux.Row(6), " KEY.ZIP");
  tmux.SendText("n");
  ASSERT_TRUE(tmux.WaitFor("EXITED:0")) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("Returning you to DOS"), std::string::npos) << tmux.Capture();
  EXPECT_NE(tmux.Capture().find("SysOp, We Hope That You Enjoy"), std::string::npos);
  ASSERT_TRUE(tmux.WaitUntil([&] { return fs::exists(dir / "after"); }));
  EXPECT_EQ(ReadFile(dir / "before"), ReadFile(dir / "after"));
  EXPECT_EQ(tmux.Format("#{cursor_flag}"), "1");
  fs::remove_all(dir);
}

TEST(LocalVisitOnATerminal, TheSysopsTerminalHangingUpEndsTheSessionAtOnce) {
  // A local session from the drop file (COM0:), no caller's line: when its
  // terminal goes (the tmux session killed), the drop file goes back at once
  // and the door is gone, not 300 s later when the next caller may be in.
  char pattern[] = "/tmp/dalwick-orphan-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  std::string doorSys = "COM0:\r\n";
  for (const char* line :
       {"38400", "8",          "1",           "38400",    "Y",        "N",      "N",
        "N",     "John Smith", "Springfield", "555-1234", "555-5678", "SECRET", "100",
        "5",     "12/20/93",   "3600",        "60",       "GR",       "24"}) {
    doorSys += std::string(line) + "\r\n";
  }
  std::ofstream(dir / "DOOR.SYS", std::ios::binary) << doorSys;
  std::ofstream(dir / "DALWICK.CFG", std::ios::binary)
      << (dir / "DOOR.SYS").string() << "\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n";
  std::ofstream(dir / "DALWICK.DAT", std::ios::binary) << "";
  const char* bin = std::getenv("DALWICK_BIN_DIR");
  TmuxSession::Options options;
  options.command = {std::string(bin != nullptr ? bin : "bin") + "/dalwick", "DALWICK.CFG"};
  options.env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
  options.workDir = dir.string();
  std::optional<TmuxSession> tmux(options);
  ASSERT_TRUE(tmux->Started());
  ASSERT_TRUE(tmux->WaitFor("Press (ENTER) to Continue")) << tmux->Capture();
  const int pid = std::stoi(tmux->Format("#{pane_pid}"));
  const ino_t inode = [&] {
    struct stat st {};
    stat((dir / "DOOR.SYS").c_str(), &st);
    return st.st_ino;
  }();
  const auto killed = std::chrono::steady_clock::now();
  tmux.reset();  // kills the tmux server: the pane's terminal hangs up
  // Gone means no process or only a zombie waiting for its new parent.
  const auto gone = [&] {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t name = text.rfind(')');
    return text.empty() ||
           (name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'Z');
  };
  while (!gone() && std::chrono::steady_clock::now() - killed < std::chrono::seconds(10)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(gone());
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(2));
  struct stat st {};
  ASSERT_EQ(stat((dir / "DOOR.SYS").c_str(), &st), 0);
  EXPECT_NE(st.st_ino, inode) << "the drop file was not written back";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dalwick::testing

// End-to-end test of the door's local screen on a real terminal: a local
// session of `dalwick` in a tmux pane, with the status line on rows 24 and 25,
// and centred and boxed output in the text window.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/programs.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LocalScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "dalwick-local-screen-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    const fs::path demo = fs::path(DALWICK_SOURCE_DIR) / "demo";
    fs::copy_file(demo / "DALWICK.DAT", dir_ / "DALWICK.DAT");
    fs::copy_file(demo / "KEY.ZIP", dir_ / "KEY.ZIP");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  fs::path dir_;
};

TEST_F(LocalScreen, StatusLineAndTextWindow) {
  const std::string door = BinDir() + "/dalwick";
  ASSERT_TRUE(fs::exists(door)) << door << " is not built";
  TmuxSession::Options options;
  options.command = {door, "LOCAL"};
  options.env = {{"TERM", "tmux-256color"}};
  options.workDir = dir_.string();
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitFor("to Continue")) << tmux.Capture();

  // Row 24: node, speed and name, the door centred, minutes used, login time.
  const std::string row24 = tmux.Row(24);
  EXPECT_EQ(Columns(row24, 1, 16), "1 (LOCAL) SysOp ");
  EXPECT_EQ(Columns(row24, 33, 13), "Dalwick V 1.0");
  EXPECT_EQ(Columns(row24, 71, 3), "  0");
  // Row 25: ANSI, last date, level, calls, uploads and downloads, help key, time left.
  const std::string row25 = tmux.Row(25);
  EXPECT_EQ(Columns(row25, 1, 3), "G (");
  EXPECT_EQ(Columns(row25, 15, 8), "Sec(0)=0");
  EXPECT_EQ(Columns(row25, 27, 20), "Times On= 1   Up:Dn=");
  EXPECT_EQ(Columns(row25, 60, 9), "HOME=Help");
  EXPECT_EQ(Columns(row25, 71, 3), "999");
  // The pause prompt is centred on row 23, the colour marks gone.
  EXPECT_EQ(Columns(tmux.Row(23), 26, 27), " Press (ENTER) to Continue ");

  // The node number stands in yellow on red, the rest in black on white.
  const std::vector<std::string> coloured = tmux.Rows(true);
  ASSERT_GE(coloured.size(), 25u);
  const std::string& node = coloured[23];
  const std::size_t one = node.find("1 ");
  ASSERT_NE(one, std::string::npos) << node;
  EXPECT_NE(node.substr(0, one).find("41m"), std::string::npos) << node;
  EXPECT_NE(node.find("47m", one), std::string::npos) << node;

  // The caller's record: the text window scrolls and rewrites, rows 24 and 25 stay.
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Do You Want To Download This File?")) << tmux.Capture();
  EXPECT_EQ(Columns(tmux.Row(25), 60, 9), "HOME=Help");

  // The download menu frame: double lines from (6, 2) to (13, 78), titled.
  tmux.SendKeys({"Y"});
  ASSERT_TRUE(tmux.WaitFor("Download Tagged Information Menu")) << tmux.Capture();
  EXPECT_EQ(Columns(tmux.Row(6), 2, 1), "\u2554");
  EXPECT_EQ(Columns(tmux.Row(6), 78, 1), "\u2557");
  EXPECT_EQ(Columns(tmux.Row(13), 2, 1), "\u255A");
  EXPECT_EQ(Columns(tmux.Row(13), 78, 1), "\u255D");
  EXPECT_EQ(Columns(tmux.Row(9), 2, 1) + Columns(tmux.Row(9), 78, 1), "\u2551\u2551");
  EXPECT_NE(tmux.Row(6).find("\u2561 "), std::string::npos) << tmux.Row(6);

  tmux.SendKeys({"q"});
  EXPECT_EQ(tmux.WaitForExit(20s), 0) << tmux.Capture();
}

}  // namespace
}  // namespace dalwick::testing

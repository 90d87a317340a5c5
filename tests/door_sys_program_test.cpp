// The built door on a Linux host's 52-line DOOR.SYS whose line 33 (the DOS
// main folder) is empty: the BBS gets all 52 lines back, each byte as it
// wrote it but the time left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "dropfile/dropfile_text.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

TEST(DoorSysProgram, AFiftyTwoLineDoorSysWithoutAMainFolderComesBackWhole) {
  char pattern[] = "/tmp/dalwick-doorsys-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const std::string bbs =
      ReadFile(fs::path(DALWICK_SOURCE_DIR) / "tests/fixtures/dropfiles/door52_no_main_crlf.sys");
  ASSERT_EQ(dropfile::SplitLines(bbs).lines.size(), 52u);
  std::ofstream(dir / "DOOR.SYS", std::ios::binary) << bbs;
  std::ofstream(dir / "DALWICK.CFG", std::ios::binary)
      << (dir / "DOOR.SYS").string() << "\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n";
  std::ofstream(dir / "DALWICK.DAT", std::ios::binary) << "";

  // The caller on a socket presses Enter at each pause until the door lets go.
  FdPair line = OpenSocketPair();
  const char* asan = std::getenv("ASAN_OPTIONS");
  Child door({BinDir() + "/dalwick", "DALWICK.CFG"},
             {"DALWICK_LINE=fd:3", "PATH=/usr/bin:/bin",
              std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "")},
             dir, {{line.second.get(), 3}});
  line.second.Reset();
  for (int pause = 0; pause < 5; ++pause) {
    const std::string screen = ReadUntil(line.first.get(), "to Continue", seconds(60));
    if (screen.find("to Continue") == std::string::npos) break;
    WriteAll(line.first.get(), "\r");
  }
  const std::optional<int> status = door.Wait(seconds(60));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);

  const dropfile::TextLines sent = dropfile::SplitLines(bbs);
  const dropfile::TextLines back = dropfile::SplitLines(ReadFile(dir / "DOOR.SYS"));
  ASSERT_EQ(back.lines.size(), 52u);
  EXPECT_EQ(back.ends, sent.ends);
  std::set<std::size_t> changed;
  for (std::size_t i = 0; i < 52; ++i) {
    if (back.lines[i] != sent.lines[i]) changed.insert(i + 1);
  }
  // Only the seconds and minutes left may have moved while the door ran.
  for (std::size_t n : changed) EXPECT_TRUE(n == 18 || n == 19) << "line " << n;
  EXPECT_EQ(back.lines[35], "Johnny") << "the alias";
  EXPECT_EQ(back.lines[43], sent.lines[43]) << "the logon time";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dalwick::testing

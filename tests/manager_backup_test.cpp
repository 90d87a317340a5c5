// DALWICK.BAK under a kill: `dalwadd remove` of a large flag file, killed while
// it makes the new backup, leaves the old backup or the new one whole, never a
// part of one and never none.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string FlagLines(const std::string& name, int number) {
  return std::string(79, '-') + "\r\n" + name +
         "\r\nFlag Was Created On: 03-07-1994 At: 21:05:33.\r\nC:\\FILES\\KEY" +
         std::to_string(number) + ".ZIP\r\nThe key to door " + std::to_string(number) + "\r\n";
}

// What the folder holds besides DALWICK.DAT that the old backup is not: the
// largest size among such entries, or -1 while nothing has changed.
struct FolderChange {
  bool changed = false;
  off_t largestNew = -1;
};

FolderChange LookAt(const fs::path& dir, ino_t oldInode, off_t oldSize) {
  FolderChange change;
  bool backupThere = false;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return change;
  while (const dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name == "DALWICK.DAT") continue;
    struct stat st {};
    if (stat((dir / name).c_str(), &st) != 0) continue;
    if (name == "DALWICK.BAK" && st.st_ino == oldInode && st.st_size == oldSize) {
      backupThere = true;
      continue;
    }
    change.changed = true;
    if (st.st_size > change.largestNew) change.largestNew = st.st_size;
  }
  closedir(d);
  if (!backupThere) change.changed = true;
  return change;
}

TEST(DalwaddBackup, AKillWhileTheBackupIsMadeLeavesTheOldOneOrTheNewOneWhole) {
  struct Case {
    const char* name;
    // True at the moment to kill, given what the folder shows and the size
    // of DALWICK.DAT.
    bool (*killNow)(const FolderChange&, off_t datSize);
  } cases[] = {
      {"at the first change to the folder", [](const FolderChange& c, off_t) { return c.changed; }},
      {"with half the copy written",
       [](const FolderChange& c, off_t datSize) { return c.largestNew >= datSize / 2; }},
  };
  std::string flags = FlagLines("John Smith", 0);
  for (int i = 1; i < 100000; ++i) flags += FlagLines("Caller " + std::to_string(i), i);
  const std::string oldBackup = FlagLines("Old Backup", 1);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char pattern[] = "/tmp/dalwick-bak-XXXXXX";
    const fs::path dir = mkdtemp(pattern);
    std::ofstream(dir / "DALWICK.DAT", std::ios::binary) << flags;
    std::ofstream(dir / "DALWICK.BAK", std::ios::binary) << oldBackup;
    struct stat old {};
    ASSERT_EQ(stat((dir / "DALWICK.BAK").c_str(), &old), 0);

    Child dalwadd({BinDir() + "/dalwadd", "remove", "John Smith"},
                  {"PATH=/usr/bin:/bin", "DALWICK_DRIVE_C=" + dir.string()}, dir, {});
    // Watch the folder as fast as it can be read: the kill lands inside the
    // backup's copy, which lasts milliseconds.
    bool killed = false;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (c.killNow(LookAt(dir, old.st_ino, old.st_size), static_cast<off_t>(flags.size()))) {
        killed = kill(dalwadd.Pid(), SIGKILL) == 0;
        break;
      }
      if (dalwadd.Wait(0ms)) break;
    }
    const std::optional<int> status = dalwadd.Wait(30s);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(killed && *status == 128 + SIGKILL)
        << "dalwadd ended before the kill, with " << *status;

    const std::string backup = ReadFile(dir / "DALWICK.BAK");
    EXPECT_TRUE(backup == oldBackup || backup == flags)
        << "DALWICK.BAK holds " << backup.size() << " bytes: not the old " << oldBackup.size()
        << " nor the new " << flags.size() << (fs::exists(dir / "DALWICK.BAK") ? "" : " (gone)");
    EXPECT_EQ(ReadFile(dir / "DALWICK.DAT"), flags) << "the flag file before the backup is whole";
    fs::remove_all(dir);
  }
}

}  // namespace
}  // namespace dalwick::testing

// A whole file replaced at once, on real files: symlinks kept, the
// temporary private and gone on every way out (a signal included), mode,
// owner and group kept, and temporaries a killed process left swept up.
#include "platform/files/atomic_file.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "platform/files/file_names.h"
#include "tests/support/fakes.h"

namespace dalwick::platform {
namespace {

namespace fs = std::filesystem;

struct Folder {
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "dalwick-atomic-XXXXXX").string();
    path = mkdtemp(pattern.data());
  }
  ~Folder() { fs::remove_all(path); }
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  std::string path;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(AtomicFile, ReplacesTheFileASymlinkNamesAndKeepsTheLink) {
  Folder node, bbs;
  Write(bbs / "DOOR.SYS", "old");
  // A relative link from the node folder into the BBS's own.
  fs::create_symlink("../" + fs::path(bbs.path).filename().string() + "/DOOR.SYS",
                     node / "DOOR.SYS");
  AtomicFile::Replace(node / "DOOR.SYS", "new");
  EXPECT_TRUE(fs::is_symlink(node / "DOOR.SYS"));
  EXPECT_EQ(Read(bbs / "DOOR.SYS"), "new");
  EXPECT_EQ(node.Names(), std::set<std::string>{"DOOR.SYS"});
  EXPECT_EQ(bbs.Names(), std::set<std::string>{"DOOR.SYS"});
}

TEST(AtomicFile, WritesAPrivateTemporaryBesideTheFileAndKeepsModeOwnerAndGroup) {
  Folder folder;
  const std::string file = folder / "DOOR.SYS";
  Write(file, "old");
  ASSERT_EQ(chmod(file.c_str(), 0664), 0);
  // Root may give the file away, as a BBS running as its own user would own it.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(file.c_str(), 1234, 2345), 0);
  }
  {
    AtomicFile replacing(file);
    EXPECT_EQ(fs::path(replacing.temporary()).parent_path(), fs::path(folder.path));
    EXPECT_EQ(ModeOf(replacing.temporary()), 0600u);
    replacing.Write("new");
    EXPECT_EQ(Read(file), "old");
    replacing.Commit();
  }
  EXPECT_EQ(Read(file), "new");
  EXPECT_EQ(ModeOf(file), 0664u);
  if (root) {
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 2345u);
  }
  EXPECT_EQ(folder.Names(), std::set<std::string>{"DOOR.SYS"});
}

TEST(AtomicFile, WithoutACommitTheTemporaryGoesAndTheFileStays) {
  Folder folder;
  const std::string file = folder / "CALLINFO.BBS";
  Write(file, "old");
  try {
    AtomicFile replacing(file);
    replacing.Write("half");
    throw FileFailure{61};
  } catch (const FileFailure&) {
  }
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(folder.Names(), std::set<std::string>{"CALLINFO.BBS"});
}

// A child half way through a replace, waiting to be killed; returned once it
// is there (-1 if it never got there).
pid_t ChildHalfWay(const std::string& file) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    AtomicFile replacing(file);
    replacing.Write("half of the caller's password");
    if (write(ready[1], "x", 1) != 1) _exit(2);
    for (;;) pause();
  }
  close(ready[1]);
  char byte = 0;
  const bool there = child > 0 && read(ready[0], &byte, 1) == 1;
  close(ready[0]);
  if (!there && child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return there ? child : -1;
}

TEST(AtomicFile, ASignalThatEndsTheProgramTakesTheTemporaryWithIt) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    Folder folder;
    const std::string file = folder / "DOOR.SYS";
    Write(file, "old");
    const pid_t child = ChildHalfWay(file);
    ASSERT_GT(child, 0);
    EXPECT_EQ(folder.Names().size(), 2u) << "the temporary while the child writes";
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"DOOR.SYS"});
    EXPECT_EQ(Read(file), "old");
  }
}

TEST(AtomicFile, TemporariesAKilledProcessLeftArePrivateAndSweptWhenStale) {
  Folder folder;
  const std::string file = folder / "DOOR.SYS";
  Write(file, "old");
  const pid_t child = ChildHalfWay(file);
  ASSERT_GT(child, 0);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);

  std::set<std::string> left = folder.Names();
  left.erase("DOOR.SYS");
  ASSERT_EQ(left.size(), 1u) << "SIGKILL leaves the temporary";
  const std::string killed = folder / *left.begin();
  EXPECT_EQ(ModeOf(killed), 0600u);

  // A fresh temporary may be another node's replace under way; a name not
  // of our making is someone else's file.
  Write(folder / ".dalwick-FRESH1", "another node's");
  Write(folder / ".dalwick-notours-old", "kept");
  const time_t old = time(nullptr) - 10 * 60;
  const struct utimbuf times { old, old };
  ASSERT_EQ(utime(killed.c_str(), &times), 0);
  ASSERT_EQ(utime((folder / ".dalwick-notours-old").c_str(), &times), 0);

  AtomicFile::Replace(file, "new");
  EXPECT_EQ(folder.Names(),
            (std::set<std::string>{"DOOR.SYS", ".dalwick-FRESH1", ".dalwick-notours-old"}));
  EXPECT_EQ(Read(file), "new");
}

TEST(AtomicFile, ANewFileGetsTheModeOfTheUmask) {
  Folder folder;
  const mode_t saved = umask(027);
  AtomicFile::Replace(folder / "NEW.SYS", "x");
  umask(saved);
  EXPECT_EQ(ModeOf(folder / "NEW.SYS"), 0640u);
}

// A node folder the door may not write (root's, 0755) holding a drop file it
// may (0666): the file is rewritten where it stands instead of error 70.
TEST(ReplaceOrRewriteInPlace, RewritesAWritableFileInAFolderThatRefusesNewFiles) {
  Folder folder;
  const std::string file = folder / "DOOR.SYS";
  Write(file, "the old content, longer than the new");
  ASSERT_EQ(chmod(file.c_str(), 0666), 0);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  const bool root = geteuid() == 0;
  // Root writes anywhere: the door then runs as nobody, in a child.
  ASSERT_EQ(chmod(folder.path.c_str(), root ? 0755 : 0555), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    testing::FakeClock clock;
    try {
      AtomicFile::Replace(file, "x");
      _exit(4);  // the folder took a new file after all
    } catch (const FileFailure& failure) {
      if (failure.errNumber != 70) _exit(5);
    }
    try {
      ReplaceOrRewriteInPlace(file, "new", 5, clock);
    } catch (const FileFailure&) {
      _exit(6);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  chmod(folder.path.c_str(), 0700);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop root's privileges to nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(file), "new");
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, rewritten";
  EXPECT_EQ(folder.Names(), std::set<std::string>{"DOOR.SYS"});
}

}  // namespace
}  // namespace dalwick::platform

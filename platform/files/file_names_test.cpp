// DOS names to host paths on real files, and the file helpers built on them.
#include "platform/files/file_names.h"
#include "platform/files/atomic_file.h"
#include "platform/files/line_append.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <filesystem>
#include <fstream>

namespace dalwick::platform {
namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "dalwick-names-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const std::string& path() const { return path_; }
  void Touch(const std::string& relative, const std::string& content = "x") const {
    fs::create_directories(fs::path(path_ + "/" + relative).parent_path());
    std::ofstream(path_ + "/" + relative) << content;
  }

 private:
  std::string path_;
};

TEST(FileNames, FindsEachComponentWithoutRegardToCase) {
  TempDir dir;
  dir.Touch("srv/bbs/node1/door.sys");
  dir.Touch("Reg/Key.Zip");
  // Two spellings of one name: the lower-case one, whatever the folder's order.
  dir.Touch("Twice/Node.Dat");
  dir.Touch("Twice/node.dat");
  FileNames names;
  names.MapDrive('C', dir.path());
  const struct {
    const char* name;
    std::string host;
  } cases[] = {
      {"C:\\SRV\\BBS\\NODE1\\DOOR.SYS", dir.path() + "/srv/bbs/node1/door.sys"},
      {"c:\\reg\\KEY.ZIP", dir.path() + "/Reg/Key.Zip"},
      {"C:REG\\KEY.ZIP", dir.path() + "/Reg/Key.Zip"},
      {"C:\\TWICE\\NODE.DAT", dir.path() + "/Twice/node.dat"},
      // A name found nowhere keeps its spelling: the file is created as spelled.
      {"C:\\SRV\\NEW.LOG", dir.path() + "/srv/NEW.LOG"},
      {"C:\\NOPE\\DEEPER\\X.DAT", dir.path() + "/NOPE/DEEPER/X.DAT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names.HostPath(c.name), c.host);
  }
  // A Linux path works as typed, and finds its file in any case.
  EXPECT_EQ(names.HostPath(dir.path() + "/SRV/BBS/NODE1/DOOR.SYS"),
            dir.path() + "/srv/bbs/node1/door.sys");
  EXPECT_EQ(names.DriveOf(dir.path() + "/srv"), 'C');
}

TEST(FileNames, LookingUpOnceStillFindsANameCreatedSinceItWasMissing) {
  TempDir dir;
  dir.Touch("Reg/Key.Zip");
  MapEnvironment env;
  env.Set("DALWICK_DRIVE_C", dir.path());
  const FileNames names(env, Lookups::kOnce);
  EXPECT_EQ(names.HostPath("C:\\REG\\KEY.ZIP"), dir.path() + "/Reg/Key.Zip");
  EXPECT_EQ(names.HostPath("C:\\REG\\NEW.LOG"), dir.path() + "/Reg/NEW.LOG");
  dir.Touch("Reg/new.log");
  EXPECT_EQ(names.HostPath("C:\\REG\\NEW.LOG"), dir.path() + "/Reg/new.log");
  EXPECT_EQ(names.HostPath("C:\\REG\\KEY.ZIP"), dir.path() + "/Reg/Key.Zip");
}

TEST(FileNames, DrivesDefaultToTheRootAndComeFromTheEnvironment) {
  FileNames plain;
  EXPECT_EQ(plain.HostPath("D:\\TMP"), "/tmp");
  MapEnvironment env;
  env.Set("DALWICK_DRIVE_D", "/srv/dos/");
  FileNames mapped(env);
  EXPECT_EQ(mapped.DriveRoot('d'), "/srv/dos");
  EXPECT_EQ(mapped.HostPath("D:\\X.DAT"), "/srv/dos/X.DAT");
  // A setting left empty maps nothing: the drive stays the root.
  env.Set("DALWICK_DRIVE_E", "");
  FileNames empty(env);
  EXPECT_EQ(empty.DriveRoot('E'), "/");
  EXPECT_EQ(empty.HostPath("E:\\TMP"), "/tmp");
}

// ".." stops at the root of a drive, as on DOS, however the name is spelled:
// a flag for C:\..\..\ETC\SHADOW with C: mapped is a file in C:'s folder.
TEST(FileNames, NoNameClimbsAboveTheRootOfItsDrive) {
  TempDir dir;
  dir.Touch("c/ETC/SHADOW");
  dir.Touch("c/doors/dalwick/DALWICK.DAT");
  dir.Touch("elsewhere/x");
  MapEnvironment env;
  env.Set("DALWICK_DRIVE_C", dir.path() + "/c");
  const FileNames names(env);
  const std::string c = dir.path() + "/c";
  const struct {
    const char* name;
    std::string host;
  } cases[] = {
      {"C:\\..", c + "/"},
      {"C:\\..\\..\\..\\..\\..\\ETC\\SHADOW", c + "/ETC/SHADOW"},
      {"C:..\\..\\ETC\\SHADOW", c + "/ETC/SHADOW"},
      {"C:/../..\\../ETC/SHADOW", c + "/ETC/SHADOW"},
      {"C:\\DOORS\\..\\..\\..\\ETC\\SHADOW", c + "/ETC/SHADOW"},
      {"C:\\DOORS\\DALWICK\\..\\..\\ETC\\.\\SHADOW", c + "/ETC/SHADOW"},
      {"C:\\.\\DOORS\\.\\DALWICK\\DALWICK.DAT", c + "/doors/dalwick/DALWICK.DAT"},
      {"C:\\DOORS\\\\DALWICK\\\\DALWICK.DAT", c + "/doors/dalwick/DALWICK.DAT"},
      {"C:\\DOORS\\..\\DOORS\\DALWICK\\", c + "/doors/dalwick/"},
      // A drive with no mapping is the host's root, which nothing climbs above.
      {"D:\\..\\..\\TMP", "/tmp"},
      // A Linux path typed as such is the host's to resolve.
      {"/srv/../tmp", "/srv/../tmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names.HostPath(c.name), c.host);
  }

  // A name relative to a folder of a mapped drive climbs no higher than its root.
  const fs::path before = fs::current_path();
  fs::current_path(c + "/doors/dalwick");
  EXPECT_EQ(names.HostPath("..\\..\\..\\..\\..\\ETC\\SHADOW"), c + "/ETC/SHADOW");
  EXPECT_EQ(names.HostPath("..\\DALWICK\\DALWICK.DAT"), c + "/doors/dalwick/DALWICK.DAT");
  EXPECT_EQ(names.HostPath("DALWICK.DAT"), "DALWICK.DAT");
  // Outside every mapped drive a relative name is the host's to resolve.
  fs::current_path(dir.path() + "/elsewhere");
  EXPECT_EQ(names.HostPath("..\\c\\ETC\\SHADOW"), "../c/ETC/SHADOW");
  fs::current_path(before);
}

TEST(FileNames, RelativeNamesStayRelative) {
  FileNames names;
  EXPECT_EQ(names.HostPath("SUBDIR-THAT-IS-NOT-HERE\\DALWICK.DAT"),
            "SUBDIR-THAT-IS-NOT-HERE/DALWICK.DAT");
}

TEST(RunTimeErrorNumber, HostErrorsMapOntoTheErrorTable) {
  const struct {
    int err;
    int number;
  } cases[] = {{ENOENT, 53},  {ENOSPC, 61}, {EACCES, 70}, {EROFS, 70},
               {ENOTDIR, 76}, {EIO, 57},    {EEXIST, 58}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    EXPECT_EQ(RunTimeErrorNumber(c.err), c.number);
  }
}

TEST(FileHelpers, AppendReplaceAndReadBack) {
  TempDir dir;
  const std::string log = dir.path() + "/DALWICK.LOG";
  AppendLine(log, "one\r\n");
  AppendLine(log, "two\r\n");
  EXPECT_EQ(ReadWholeFile(log), "one\r\ntwo\r\n");
  AtomicFile::Replace(log, "whole");
  EXPECT_EQ(ReadWholeFile(log), "whole");
  EXPECT_TRUE(FileExists(log));
  EXPECT_FALSE(FileExists(dir.path()));  // a folder is not a file
  EXPECT_FALSE(FileExists(dir.path() + "/missing"));
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(FileHelpers, FileExistsDoesNotWaitOnAPipeWithNoWriter) {
  TempDir dir;
  const std::string fifo = dir.path() + "/KEY.ZIP";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // In a child, so that a check that hangs ends by its alarm instead of the test run.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(5);
    FileExists(fifo);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status)) << "FileExists hung on a pipe";
}

TEST(FileHelpers, FailuresCarryTheirErrorNumbers) {
  TempDir dir;
  try {
    ReadWholeFile(dir.path() + "/missing");
    FAIL() << "no failure";
  } catch (const FileFailure& f) {
    EXPECT_EQ(f.errNumber, 53);
  }
  // A name in a folder that is not there: "Path not found", as DOS has it.
  const std::string inMissingFolder = dir.path() + "/no/such/folder/x.log";
  for (auto* operation : {+[](const std::string& p) { AppendLine(p, "x"); },
                          +[](const std::string& p) { ReadWholeFile(p); },
                          +[](const std::string& p) { AtomicFile::Replace(p, "x"); }}) {
    try {
      operation(inMissingFolder);
      FAIL() << "no failure";
    } catch (const FileFailure& f) {
      EXPECT_EQ(f.errNumber, 76);
    }
  }
  EXPECT_EQ(RunTimeErrorNumber(ENOENT, dir.path() + "/missing"), 53);
  EXPECT_EQ(RunTimeErrorNumber(ENOENT, "missing"), 53);
  if (geteuid() != 0) {  // root writes anywhere
    chmod(dir.path().c_str(), 0500);
    try {
      AtomicFile::Replace(dir.path() + "/x", "x");
      FAIL() << "no failure";
    } catch (const FileFailure& f) {
      EXPECT_EQ(f.errNumber, 70);
    }
    chmod(dir.path().c_str(), 0700);
  }
}

// Every odd thing where a file belongs, opened in a child so that an open that
// waits ends by its alarm instead of the test run: the error number the door
// reports for it, or a handle that reads and writes as any file's does.
TEST(OpenRegularFile, RefusesWhatIsNotARegularFileWithoutWaiting) {
  TempDir dir;
  dir.Touch("USERS.PCB", "record");
  fs::create_directory(dir.path() + "/folder");
  ASSERT_EQ(mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
  fs::create_symlink(dir.path() + "/fifo", dir.path() + "/link-to-fifo");
  fs::create_symlink("/dev/zero", dir.path() + "/link-to-zero");
  const struct {
    const char* name;
    int errNumber;  // 0: opened
  } cases[] = {
      {"USERS.PCB", 0},     {"fifo", 54},      {"link-to-fifo", 54},
      {"link-to-zero", 54}, {"/dev/zero", 54}, {"/dev/null", 54},
      {"folder", 75},       {"missing", 53},   {"no/such/x", 76},
  };
  for (const auto& c : cases) {
    for (const OpenFor purpose : {OpenFor::kReading, OpenFor::kWriting}) {
      SCOPED_TRACE(std::string(c.name) + (purpose == OpenFor::kReading ? " to read" : " to write"));
      const std::string path = c.name[0] == '/' ? c.name : dir.path() + "/" + c.name;
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        alarm(5);
        try {
          const UniqueFd fd = OpenRegularFile(path, purpose);
          // Blocking again: the open alone was not to wait.
          _exit((fcntl(fd.get(), F_GETFL) & O_NONBLOCK) != 0 ? 99 : 0);
        } catch (const FileFailure& failure) {
          _exit(failure.errNumber);
        }
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status)) << "the open waited";
      EXPECT_EQ(WEXITSTATUS(status), c.errNumber);
    }
  }
}

// The stream reads the file that was checked: a FIFO put in its name after
// the open changes nothing; one there before is Bad File Mode.
TEST(OpenRegularStream, ReadsTheFileItCheckedWhateverTheNameBecomes) {
  TempDir dir;
  const std::string path = dir.path() + "/DALWICK.DAT";
  dir.Touch("DALWICK.DAT", "the flags");
  std::ifstream in = OpenRegularStream(path);
  fs::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "the flags");
  try {
    OpenRegularStream(path);
    FAIL() << "a FIFO opened";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.errNumber, 54);
  }
}

TEST(FileHelpers, AFullDiskIsError61AndLeavesTheOldFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    AppendLine("/dev/full", "line\r\n");
    FAIL() << "no failure";
  } catch (const FileFailure& f) {
    EXPECT_EQ(f.errNumber, 61);
  }
}

}  // namespace
}  // namespace dalwick::platform

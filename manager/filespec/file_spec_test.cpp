// The file-spec utilities on real files in a temporary folder that stands for drive C:.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "manager/filespec/dos_files.h"
#include "manager/filespec/file_copy.h"
#include "manager/filespec/full_spec.h"
#include "manager/filespec/spec_parts.h"
#include "manager/filespec/strip_chars.h"
#include "manager/filespec/wildcard_target.h"

namespace dalwick::manager {
namespace {

namespace fs = std::filesystem;

// The date of the search record's match as MM-DD-YYYY, from DOS's packed date.
std::string DateOf(const SearchRecord& record) {
  // Reads the fields by their bit positions: 7271 gives month 3, day 7 and year 14 + 1980, so
  // "03-07-1994". The text needs 11 bytes with its ending zero.
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", (record.dosDate >> 5) & 15,
                record.dosDate & 31, (record.dosDate >> 9) + 1980);
  return text;
}

// A temporary drive C: with C:\BBS\DOOR as the working directory, and a drive D:.
class DriveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the real name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/dalwick-spec-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ / "BBS" / "DOOR");
    fs::create_directories(root_ / "D");
    names_.MapDrive('C', root_.string());
    // D: lies inside the folder of C:, so in D's folder both drives hold the working directory and
    // the longer root has to win.
    names_.MapDrive('D', (root_ / "D").string());
    // The working directory belongs to the whole process, so it is saved here for TearDown to
    // restore.
    previous_ = fs::current_path();
    fs::current_path(root_ / "BBS" / "DOOR");
  }
  void TearDown() override {
    // Moves out before deleting, or the next test would start in a folder that no longer exists.
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the test goes on.
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path Door() const { return root_ / "BBS" / "DOOR"; }

  fs::path root_;
  fs::path previous_;
  platform::FileNames names_;
  // Keeps a reference to `names_`, which must therefore be declared before it. The drives mapped
  // later in SetUp are seen through that reference.
  DosDisk disk_{names_};
};

TEST_F(DriveFixture, ExtendFileSpec) {
  // "sub" in the table names this folder, so it is extended with "*.*" and the default extension
  // "DAT" is not used.
  fs::create_directories(Door() / "SUB");
  // The codes expected here are 0 for success, -1 for a malformed spec or a step above the root, 1
  // for a drive that does not exist and 2 for a missing directory. A failing spec can still give
  // text: "Q:X" with code 1 gives "Q:\X.".
  struct Case {
    std::string spec, ext, full;
    int code;
  } cases[] = {
      {"dalwick.dat", "", "C:\\BBS\\DOOR\\DALWICK.DAT", 0},
      {".\\dalwick.dat", "", "C:\\BBS\\DOOR\\DALWICK.DAT", 0},
      {"c:/bbs/door/dalwick.dat", "", "C:\\BBS\\DOOR\\DALWICK.DAT", 0},
      {"..\\X.TXT", "", "C:\\BBS\\X.TXT", 0},
      {"..\\..\\X.TXT", "", "C:\\X.TXT", 0},
      {"..\\..\\..\\X.TXT", "", "C:\\", -1},
      {"longfilename.text", "", "C:\\BBS\\DOOR\\LONGFILE.TEX", 0},
      {"A.B.C", "", "C:\\BBS\\DOOR\\A.B.C", -1},
      {"a|b", "", "", -1},
      {"a<b.txt", "", "", -1},
      {"a\"b", "", "", -1},
      {"", "", "", -1},
      {"AB:C", "", "", -1},
      {"C:X:Y", "", "", -1},
      {"C:\\", "", "C:\\*.*", 0},
      {"\\BBS", "", "C:\\BBS\\*.*", 0},
      {"sub", "DAT", "C:\\BBS\\DOOR\\SUB\\*.*", 0},
      {"SUB\\", "", "C:\\BBS\\DOOR\\SUB\\*.*", 0},
      {"C:\\\\X", "", "C:\\", -1},
      {"Q:X", "", "Q:\\X.", 1},
      {"README", "", "C:\\BBS\\DOOR\\README.", 0},
      {"README", ".txt", "C:\\BBS\\DOOR\\README.TXT", 0},
      {"README", "TEXTS", "C:\\BBS\\DOOR\\README.TEX", 0},
      {"NOSUCH\\X.TXT", "", "C:\\BBS\\DOOR\\NOSUCH\\X.TXT", 2},
      {"NOSUCH\\", "", "C:\\BBS\\DOOR\\NOSUCH\\*.*", 2},
      {"D:FOO.TXT", "", "D:\\FOO.TXT", 0},
      {"*.DAT", "", "C:\\BBS\\DOOR\\*.DAT", 0},
      {"longdirectory\\x", "", "C:\\BBS\\DOOR\\LONGDIRE\\X.", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec + " with " + c.ext);
    const FullSpec extended = ExtendFileSpec(disk_, c.spec, c.ext);
    EXPECT_EQ(extended.code, c.code);
    EXPECT_EQ(extended.full, c.full);
  }
  // Extending a spec for D: or for another folder must not move the current drive or the working
  // directory.
  EXPECT_EQ(CurrentDrive(disk_), "C");
  EXPECT_EQ(fs::current_path(), Door());
}

TEST_F(DriveFixture, ExtendFileSpecInTheRoot) {
  // In the root the directory is a lone backslash, and the full spec must not get a second one.
  // There is also nothing above it, so a single ".." already fails.
  fs::current_path(root_);
  const FullSpec inRoot = ExtendFileSpec(disk_, "dalwick.dat", "");
  EXPECT_EQ(inRoot.full, "C:\\DALWICK.DAT");
  EXPECT_EQ(inRoot.code, 0);
  EXPECT_EQ(ExtendFileSpec(disk_, "..\\X.TXT", "").code, -1);
}

TEST(ParseFileSpecTest, SplitsAtTheDriveAndTheLastBackslash) {
  // Only the root keeps its backslash in the directory part. A spec ending in a backslash has an
  // empty name, and a name too long for DOS passes uncut, as shortening it is ExtendFileSpec's
  // work.
  struct Case {
    std::string full;
    std::string drive, dir, name;
  } cases[] = {
      {"C:\\BBS\\DOOR\\DALWICK.DAT", "C", "\\BBS\\DOOR", "DALWICK.DAT"},
      {"C:\\X.TXT", "C", "\\", "X.TXT"},
      {"X.TXT", "", "", "X.TXT"},
      {"C:X.TXT", "C", "", "X.TXT"},
      {"C:\\DIR\\", "C", "\\DIR", ""},
      {"C:\\ABCDEFGHIJKLMNOP.QRS", "C", "\\", "ABCDEFGHIJKLMNOP.QRS"},
      {"C:\\AAAAA\\BBBBB\\F", "C", "\\AAAAA\\BBBBB", "F"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full);
    const SpecParts parts = ParseFileSpec(c.full);
    EXPECT_EQ(parts.drive, c.drive);
    EXPECT_EQ(parts.directory, c.dir);
    EXPECT_EQ(parts.name, c.name);
  }
}

TEST(ForceMatchTest, PatternFilledFromTheName) {
  // A "?" takes the character at the same position of the name: "A?C.*" on "XYZ.TXT" takes the Y
  // and gives "AYC.TXT". A "*" does so for the rest of its part, and a missing extension leaves
  // the dot, as in "README.".
  struct Case {
    std::string pattern, name, target;
  } cases[] = {
      {"*.BAK", "DALWICK.DAT", "DALWICK.BAK"},
      {"*.", "DALWICK.DAT", "DALWICK."},
      {"A?C.*", "XYZ.TXT", "AYC.TXT"},
      {"ONE.BAK", "DALWICK.DAT", "ONE.BAK"},
      {"*.*", "README", "README."},
      {"??????.TXT", "LONGFILENAME.DOC", "LONGFI.TXT"},
      {"X*.D*", "ABCDEFGH.IJK", "XBCDEFGH.DJK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern + " / " + c.name);
    EXPECT_EQ(ForceMatch(c.pattern, c.name), c.target);
  }
  // The normalized form has 12 characters: a star fills its part with "?", and a short extension
  // is padded with blanks. Matches relies on this layout when it compares by position.
  EXPECT_EQ(NormalizeEightThree("AB*.T"), "AB??????.T  ");
}

TEST(StripCharsTest, RemovesEveryOccurrenceOfEachCharacter) {
  // The second text is a set of single characters, not a word to look for: "AB" removes every A
  // and every B from "AABBA" and leaves nothing.
  struct Case {
    std::string text, chars, result;
  } cases[] = {
      {"*A B C*", " ", "*ABC*"}, {"AABBA", "AB", ""}, {"hello", "", "hello"},
      {"a-b_c", "-_", "abc"},    {"", " ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StripChars(c.text, c.chars), c.result);
  }
}

TEST_F(DriveFixture, FileExistsOpensForReading) {
  Write(Door() / "DALWICK.DAT", "x");
  Write(root_ / "REG", "");
  fs::remove(root_ / "REG");
  fs::create_directories(root_ / "REG");
  Write(root_ / "REG" / "tamsel.arj", "key");
  // Names are found whatever their case, and a host path works as well as a DOS name. Wildcards
  // are refused even when a file would match, and a directory is not a file.
  struct Case {
    std::string name;
    bool exists;
  } cases[] = {
      {"DALWICK.DAT", true},
      {"dalwick.dat", true},
      {"C:\\REG\\TAMSEL.ARJ", true},
      {"c:\\reg\\tamsel.arj", true},
      {(root_ / "REG" / "tamsel.arj").string(), true},
      {"NOSUCH.DAT", false},
      {"", false},
      {"*.DAT", false},
      {"DALWICK.?AT", false},
      {"C:\\REG", false},
      {"Q:\\NOSUCH\\X", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FileExists(disk_, c.name), c.exists);
    // For ordinary files and missing names both checks must agree; they part only on things like
    // pipes and devices, tested below.
    EXPECT_EQ(IsReadablePlainFile(disk_, c.name), c.exists);
  }
  // A pipe opens without a writer too, but is no plain file (and is not waited on).
  ASSERT_EQ(mkfifo((Door() / "PIPE").c_str(), 0600), 0);
  // Nobody writes to this pipe, so an open that waited for a writer would hang the test here.
  EXPECT_FALSE(IsReadablePlainFile(disk_, "PIPE"));
  EXPECT_FALSE(IsReadablePlainFile(disk_, "/dev/null"));
}

TEST_F(DriveFixture, FindFirstAndNextWithTheSearchRecord) {
  Write(Door() / "B.DAT", "12345");
  Write(Door() / "a.dat", "1");
  Write(Door() / "C.TXT", "1");
  // Too long for 8.3, so "*.DAT" must pass it over, although its full name finds it further down.
  Write(Door() / "verylongname.dat", "1");
  fs::create_directories(Door() / "DIR.DAT");
  std::tm tm{};
  // `tm_year` counts from 1900 and `tm_mon` from 0, so this is 7 March 1994.
  tm.tm_year = 94;
  tm.tm_mon = 2;
  tm.tm_mday = 7;
  tm.tm_hour = 9;
  tm.tm_min = 5;
  tm.tm_sec = 7;
  // Lets mktime decide whether summer time applies, so that the search's conversion back to local
  // time gives the same hour.
  tm.tm_isdst = -1;
  const timespec times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
  // The bare name works because SetUp made the Door folder the working directory.
  ASSERT_EQ(utimensat(AT_FDCWD, "B.DAT", times, 0), 0);

  SearchRecord record;
  ASSERT_EQ(FindFirst(disk_, record, "*.DAT", 0), 0);
  // By plain byte order "B.DAT" would come first; "a.dat" leading shows that the sort ignores
  // case.
  EXPECT_EQ(SearchName(record), "a.dat");
  ASSERT_EQ(FindNext(record), 0);
  EXPECT_EQ(SearchName(record), "B.DAT");
  EXPECT_EQ(SearchSize(record), 5);
  EXPECT_EQ(SearchTime(record), "09:05:06");  // DOS keeps even seconds
  EXPECT_EQ(DateOf(record), "03-07-1994");
  EXPECT_EQ(record.attribute & 0x10, 0);
  EXPECT_EQ(FindNext(record), 18);  // neither the directory nor the long name

  // A new search clears the record, so it can be used again. With 0x10 the order is a.dat, B.DAT,
  // DIR.DAT, and the directory is the third match.
  FindFirst(disk_, record, "*.DAT", 0x10);
  FindNext(record);
  EXPECT_EQ(FindNext(record), 0);
  EXPECT_EQ(SearchName(record), "DIR.DAT");
  EXPECT_EQ(record.attribute & 0x10, 0x10);

  // Nothing found has three codes: 18 for a wildcard, 2 for a plain or empty name, 3 when the
  // directory itself is missing.
  struct Case {
    std::string spec;
    int error;
    std::string first;
  } cases[] = {
      {"C:\\BBS\\DOOR\\B.DAT", 0, "B.DAT"},
      {"c:\\bbs\\door\\verylongname.dat", 0, "verylongname.dat"},
      {"A.DAT", 0, "a.dat"},
      {"?.TXT", 0, "C.TXT"},
      {"*.XYZ", 18, ""},
      {"NOSUCH.DAT", 2, ""},
      {"C:\\NOSUCH\\*.*", 3, ""},
      {"", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(FindFirst(disk_, record, c.spec, 0), c.error);
    // After a failure the record holds no match, so the name is compared only on success.
    if (c.error == 0) {
      EXPECT_EQ(SearchName(record), c.first);
    }
  }
}

TEST_F(DriveFixture, SearchTimeAndDateAsDosStoresThem) {
  // Seconds are halved and doubled again: 59 becomes 29 and then 58, and 1 becomes 0. The 1975 row
  // shows that a time before 1980 loses its time of day as well.
  struct Case {
    int year, month, day, hour, minute, second;
    std::string time, date;
  } cases[] = {
      {1994, 3, 7, 9, 5, 7, "09:05:06", "03-07-1994"},
      {2026, 12, 31, 23, 59, 59, "23:59:58", "12-31-2026"},
      {2000, 1, 1, 0, 0, 1, "00:00:00", "01-01-2000"},
      {2024, 2, 29, 12, 30, 0, "12:30:00", "02-29-2024"},
      {1980, 1, 1, 0, 0, 0, "00:00:00", "01-01-1980"},
      {1975, 6, 15, 10, 0, 0, "00:00:00", "01-01-1980"},  // before DOS's first day
  };
  Write(Door() / "STAMP.TXT", "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date + " " + c.time);
    std::tm tm{};
    tm.tm_year = c.year - 1900;
    tm.tm_mon = c.month - 1;
    tm.tm_mday = c.day;
    tm.tm_hour = c.hour;
    tm.tm_min = c.minute;
    tm.tm_sec = c.second;
    tm.tm_isdst = -1;
    // Sets access and modification time alike; the search reads only the second.
    const timespec times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, "STAMP.TXT", times, 0), 0);
    SearchRecord record;
    ASSERT_EQ(FindFirst(disk_, record, "STAMP.TXT", 0), 0);
    EXPECT_EQ(SearchTime(record), c.time);
    EXPECT_EQ(DateOf(record), c.date);
  }
}

TEST_F(DriveFixture, DeleteFileAndIsDirectory) {
  Write(Door() / "OLD.BAK", "x");
  // The file was written as "OLD.BAK", so this also shows that deleting finds a name in another
  // case.
  EXPECT_EQ(DeleteFile(disk_, "old.bak"), 0);
  EXPECT_FALSE(fs::exists(Door() / "OLD.BAK"));
  EXPECT_EQ(DeleteFile(disk_, "OLD.BAK"), 2);
  EXPECT_EQ(DeleteFile(disk_, ""), 2);
  // A directory is refused with access denied, and the check below makes sure it is still there.
  EXPECT_EQ(DeleteFile(disk_, "C:\\BBS"), 5);
  EXPECT_TRUE(fs::exists(root_ / "BBS"));

  Write(Door() / "F.TXT", "x");
  // Relative paths count from the working directory, so ".." is the BBS folder. An existing plain
  // file gives false like a missing one.
  struct Case {
    std::string path;
    bool result;
  } cases[] = {
      {"C:\\BBS", true}, {"c:\\bbs\\door", true}, {"C:\\", true},  {"..", true}, {"D:\\", true},
      {"F.TXT", false},  {"C:\\NOSUCH", false},   {"Q:\\", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IsDirectory(disk_, c.path), c.result);
  }
}

TEST_F(DriveFixture, CurrentDriveDirectoryAndSelectDrive) {
  EXPECT_EQ(CurrentDrive(disk_), "C");
  EXPECT_EQ(CurrentDirectory(disk_, ""), "\\BBS\\DOOR");
  EXPECT_EQ(CurrentDirectory(disk_, "c"), "\\BBS\\DOOR");
  // D: is mapped but was never current, so nothing is remembered for it and its root is shown.
  EXPECT_EQ(CurrentDirectory(disk_, "D"), "\\");
  EXPECT_EQ(CurrentDirectory(disk_, "Q"), "");
  // Neither a drive that does not exist nor an empty name may change the current drive.
  SelectDrive(disk_, "Q");
  EXPECT_EQ(CurrentDrive(disk_), "C");
  SelectDrive(disk_, "");
  EXPECT_EQ(CurrentDrive(disk_), "C");
  SelectDrive(disk_, "d");
  EXPECT_EQ(CurrentDrive(disk_), "D");
  // Selecting a drive really moves the process into that drive's folder.
  EXPECT_EQ(fs::current_path(), root_ / "D");
  // C: is no longer current, so this comes from what Select stored when it left.
  EXPECT_EQ(CurrentDirectory(disk_, "C"), "\\BBS\\DOOR");
  SelectDrive(disk_, "C");
  // Coming back leads to the remembered folder, not to the root of C:.
  EXPECT_EQ(fs::current_path(), Door());
  // Moves the process without telling `disk_`; the next answer must follow, because the directory
  // is read from the working directory each time.
  fs::current_path(root_);
  EXPECT_EQ(CurrentDirectory(disk_, ""), "\\");
}

TEST_F(DriveFixture, CopyFilesCodes) {
  // Not a multiple of the 1024-byte block, so the copy has to handle a last block of 904 bytes.
  const std::string data(5000, 'x');
  Write(Door() / "DALWICK.DAT", data);
  // A time far in the past: a copy made now can show it only if the time was carried over.
  const timespec old[2] = {{700000000, 0}, {700000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, "DALWICK.DAT", old, 0), 0);
  Write(Door() / "ONE.DAT", "1");

  const CopyResult copied = CopyFiles(disk_, "DALWICK.DAT", "DALWICK.BAK");
  EXPECT_EQ(copied.error, 0);
  EXPECT_EQ(copied.count, 1);
  EXPECT_EQ(copied.bytes, 5000);
  EXPECT_EQ(Read(Door() / "DALWICK.BAK"), data);
  struct stat st {};
  ASSERT_EQ(stat("DALWICK.BAK", &st), 0);
  EXPECT_EQ(st.st_mtime, 700000000);

  // The rows share one folder and run in order. "*.DAT" still counts two files in its late row
  // because no earlier row creates another .DAT file. The -1 for "a|b" comes from ExtendFileSpec,
  // not from the many-to-one refusal, which has the same value.
  struct Case {
    std::string from, to;
    int error, count;
  } cases[] = {
      {"*.DAT", "ONE.BAK", -1, 0},
      {"DALWICK.DAT", "DALWICK.DAT", -2, 0},
      {"dalwick.dat", "C:\\BBS\\DOOR\\DALWICK.DAT", -2, 0},
      {"NOMATCH*.XYZ", "*.BAK", 0, 0},
      {"NOSUCH.DAT", "X.BAK", 2, 0},
      {"DALWICK.DAT", "NODIR\\X.BAK", 2, 0},
      {"a|b", "X.BAK", -1, 0},
      {"*.DAT", "*.OLD", 0, 2},
      {"DALWICK.DAT", "C:\\COPY.BAK", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    const CopyResult result = CopyFiles(disk_, c.from, c.to);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.count, c.count);
  }
  EXPECT_EQ(Read(Door() / "ONE.OLD"), "1");
  EXPECT_EQ(Read(root_ / "COPY.BAK"), data);
  // Three rows name X.BAK as their target and fail; none of them may leave an empty file behind.
  EXPECT_FALSE(fs::exists(Door() / "X.BAK"));
}

TEST_F(DriveFixture, CopyFilesInTheRootDirectory) {
  // In the root the directory part already ends in its backslash, so joining it to the file name
  // must not add another.
  fs::current_path(root_);
  Write(root_ / "DALWICK.DAT", "abc");
  const CopyResult copied = CopyFiles(disk_, "DALWICK.DAT", "DALWICK.BAK");
  EXPECT_EQ(copied.error, 0);
  EXPECT_EQ(copied.count, 1);
  EXPECT_EQ(Read(root_ / "DALWICK.BAK"), "abc");
}

TEST_F(DriveFixture, CopyOneFileFailures) {
  EXPECT_EQ(CopyOneFile(disk_, "", "X"), 2);
  EXPECT_EQ(CopyOneFile(disk_, "NOSUCH", "X"), 2);
  Write(Door() / "S.TXT", std::string(3000, 's'));
  fs::create_directories(Door() / "ADIR");
  // The destination cannot be opened because it is a directory. Failures on that side give 2, not
  // the 5 that a directory as source gives.
  EXPECT_EQ(CopyOneFile(disk_, "S.TXT", "ADIR"), 2);
  // /dev/full can be opened but fails writes for lack of space. With so little data the failure
  // may show only at the flush, which must be checked as well.
  fs::create_symlink("/dev/full", Door() / "FULL.TXT");
  EXPECT_EQ(CopyOneFile(disk_, "S.TXT", "FULL.TXT"), 2);
  // The same source copies well to an ordinary name, so the failures above came from their
  // destinations. 3000 bytes make two full blocks and one of 952.
  EXPECT_EQ(CopyOneFile(disk_, "S.TXT", "T.TXT"), 0);
  EXPECT_EQ(Read(Door() / "T.TXT"), std::string(3000, 's'));
}

}  // namespace
}  // namespace dalwick::manager

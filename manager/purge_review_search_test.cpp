// Purge, review and search over real flag files, and the faults they must not have:
// a purge never loses a flag, a reader never sees half a file, odd files never crash.
#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "manager/manager_fixture.h"
#include "manager/menu.h"
#include "manager/purge.h"
#include "manager/review_search.h"

namespace dalwick::manager {
namespace {

namespace fs = std::filesystem;

// Each test writes a flag file, feeds typed lines to an operation through Run, then checks the
// files, the screens captured at the prompts and the text seen in between. Prompt numbers count
// from 0, in the order of the lines fed.
class FlagOperations : public ManagerFixture {
 protected:
  // The three differ in path and comment so that a record mixed up with its neighbour shows. "smi"
  // matches the first and the third, which leaves one in the middle for a search to pass over.
  std::string ThreeFlags() const {
    return Flag("John Smith", "C:\\REG\\A.ZIP", "First") + Flag("Al Jackson") +
           Flag("Mary Smithers", "C:\\B.ZIP", "");
  }
  // Columns count from 1 as on the screen, hence the col - 1. Only text.size() characters are
  // compared, so blanks in the expected text matter and whatever follows them does not.
  bool Shows(size_t prompt, int row, int col, std::string_view text) const {
    return PromptRow(prompt, row).substr(size_t(col - 1), text.size()) == text;
  }
};

// Three answers for three flags give three captured screens; the notice comes after the last
// answer, so the watcher has to catch it, not a prompt screen.
TEST_F(FlagOperations, ReviewShowsEveryFlagAndTheLastRecordNotice) {
  Write(Dat(), ThreeFlags());
  ASSERT_TRUE(Run({"", "", ""}, ReviewFlags));
  ASSERT_EQ(keyboard_.promptScreens.size(), 3u);
  EXPECT_TRUE(Shows(0, 2, 1, " Caller Flag Found!"));
  EXPECT_TRUE(Shows(0, 3, 1, std::string(78, '-') + "  "));
  EXPECT_TRUE(Shows(0, 4, 1, " John Smith "));
  EXPECT_TRUE(Shows(0, 5, 1, " Flag Was Created On: 01-02-1994 At: 10:11:12."));
  EXPECT_TRUE(Shows(0, 6, 1, " C:\\REG\\A.ZIP"));
  EXPECT_TRUE(Shows(0, 7, 1, " First "));
  EXPECT_TRUE(Shows(0, 8, 1, std::string(78, '-')));
  EXPECT_TRUE(Shows(0, 10, 1, " Press Enter For Next Record Or <Q> To Quit!: "));
  const auto& first = keyboard_.promptScreens[0];
  EXPECT_EQ(first.At(4, 2).attr, 14);
  EXPECT_EQ(first.At(5, 2).attr, 13);
  EXPECT_EQ(first.At(6, 2).attr, 11);
  EXPECT_EQ(first.At(7, 2).attr, 12);
  EXPECT_EQ(first.At(10, 2).attr, 15);
  EXPECT_EQ(first.CursorRow(), 10);
  EXPECT_EQ(first.CursorCol(), 48);
  EXPECT_FALSE(PromptShows(0, std::string(79, '-')));  // the separator is never shown
  EXPECT_TRUE(Shows(1, 4, 1, " Al Jackson "));
  EXPECT_TRUE(Shows(2, 4, 1, " Mary Smithers "));
  EXPECT_FALSE(PromptShows(2, "John Smith"));  // the area was cleared between flags
  // Mary Smithers has an empty comment: her row 7 must be blank, with nothing left of an earlier
  // flag's comment.
  EXPECT_TRUE(Shows(2, 7, 1, std::string(80, ' ')));
  EXPECT_TRUE(watcher_.Seen("              Last Caller Record Found!"));
  EXPECT_EQ(Read(Dat()), ThreeFlags());
}

// One captured prompt shows that the second flag was never asked about, and the blank row 4 that
// its display was cleared on the way out.
TEST_F(FlagOperations, ReviewEndsAtOnceOnQ) {
  Write(Dat(), ThreeFlags());
  ASSERT_TRUE(Run({"q"}, ReviewFlags));
  EXPECT_EQ(keyboard_.promptScreens.size(), 1u);
  EXPECT_FALSE(watcher_.Seen("Last Caller Record Found!"));
  EXPECT_EQ(screen_.RowText(4), std::string(80, ' '));
}

// The first line of a case is the name searched for, the others answer the matches. The notice is
// expected only where the last flag of the file matches and is not accepted: "smi" ends on "Smith,
// John", while "jackson" matches only the second flag and ends without a notice.
TEST_F(FlagOperations, SearchMatchesPartOfTheNameWithoutRegardToCase) {
  Write(Dat(), ThreeFlags() + Flag("Zo\x89 \x81Nal") + Flag("Smith, John", "C:\\C.ZIP"));
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> shown;  // the names shown, in order
    bool notice;
  } cases[] = {
      {{"smi", "n", "n", "n"}, {"John Smith", "Mary Smithers", "Smith, John"}, true},
      {{"SMI", "y"}, {"John Smith"}, false},
      {{"", "", "", "", "", ""},
       {"John Smith", "Al Jackson", "Mary Smithers", "Zo\x89 \x81Nal", "Smith, John"},
       true},
      {{"zzz"}, {}, false},
      {{"jackson", "n"}, {"Al Jackson"}, false},
      {{"mary", "N"}, {"Mary Smithers"}, false},
      // Code page 437 letters in either case, as the door compares them.
      {{"\x9Anal", "n"}, {"Zo\x89 \x81Nal"}, false},
      {{"ZO\x89 \x81NAL", "n"}, {"Zo\x89 \x81Nal"}, false},
      // The caller the door would offer the flag to.
      {{"john smith", "n", "n"}, {"John Smith", "Smith, John"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.front());
    watcher_.Clear();
    ASSERT_TRUE(Run(c.lines, SearchFlags));
    EXPECT_TRUE(Shows(0, 1, 3, "\xC9[ Enter Name To Search For ]"));
    // Screen 0 is the name prompt, so match i is on screen i + 1 and "zzz", without a match,
    // leaves just one screen.
    ASSERT_EQ(keyboard_.promptScreens.size(), c.shown.size() + 1);
    for (size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_TRUE(Shows(i + 1, 4, 1, " Caller Flag Found!"));
      // The search display starts at row 4 instead of 2, which puts the name at row 6.
      EXPECT_TRUE(Shows(i + 1, 6, 1, " " + c.shown[i] + " "));
      EXPECT_TRUE(Shows(i + 1, 11, 1, " Is This The One You Are Looking For? <Y/N>: "));
      EXPECT_EQ(keyboard_.promptScreens[i + 1].CursorCol(), 48);
    }
    EXPECT_EQ(watcher_.Seen("Last Caller Record Found!"), c.notice);
  }
}

// Each case answers the same four flags. "xx", "no" and " e " keep a flag just as Enter does, and
// a file whose flags are all eliminated ends up empty, not removed.
TEST_F(FlagOperations, PurgeKeepsAllButTheXAnswersAndKeepsTheOldFileInTheBackup) {
  // Bare LF lines are written back with CR LF.
  const std::string old =
      ThreeFlags() + std::string(79, '-') + "\nLf Caller\nmade\nC:\\X\ncomment\n";
  struct Case {
    std::vector<std::string> answers;
    std::string kept;
  } cases[] = {
      {{"", "", "", ""},
       ThreeFlags() + std::string(79, '-') + "\r\nLf Caller\r\nmade\r\nC:\\X\r\ncomment\r\n"},
      {{"x", "X", "x", "x"}, ""},
      {{"E", "x", " e ", "X"},
       Flag("John Smith", "C:\\REG\\A.ZIP", "First") + Flag("Mary Smithers", "C:\\B.ZIP", "")},
      {{"xx", "no", "x", "x"}, Flag("John Smith", "C:\\REG\\A.ZIP", "First") + Flag("Al Jackson")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answers.front());
    Write(Dat(), old);
    // The flag file gets a time far in the past, so that finding it on the backup below proves the
    // time was carried over and not set when the copy was made.
    const timespec stamp[2] = {{700000000, 0}, {700000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Dat().c_str(), stamp, 0), 0);
    Write(Bak(), "an older backup");
    watcher_.Clear();
    ASSERT_TRUE(Run(c.answers, PurgeFlags));
    EXPECT_EQ(Read(Dat()), c.kept);
    // The backup is compared with the old bytes, bare LF lines included: only the rewritten file
    // gets CR LF.
    EXPECT_EQ(Read(Bak()), old);
    struct stat st {};
    ASSERT_EQ(stat(Bak().c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 700000000);
    EXPECT_TRUE(Shows(0, 10, 1, " Press Enter To Save This Record, <X> To Eliminate! <E/X/>: "));
    EXPECT_EQ(keyboard_.promptScreens[0].CursorCol(), 60);
    EXPECT_TRUE(Shows(0, 4, 1, " John Smith "));
    EXPECT_TRUE(Shows(3, 4, 1, " Lf Caller "));
    EXPECT_TRUE(watcher_.Seen("Last Caller Record Found!"));
  }
  // A second purge replaces the backup: what the first eliminated is gone for good.
  Write(Dat(), old);
  ASSERT_TRUE(Run({"x", "", "", ""}, PurgeFlags));
  // Three flags are left after the first purge, so three answers are enough here.
  ASSERT_TRUE(Run({"", "", ""}, PurgeFlags));
  EXPECT_EQ(Read(Bak()).find("John Smith"), std::string::npos);
}

// The operations must find the files whatever the case of their names, and must not create an
// upper-case twin beside them.
TEST_F(FlagOperations, LowerCaseFilesOnDiskAreTheFlagFileAndItsBackup) {
  Write(root_ / "dalwick.dat", ThreeFlags());
  Write(root_ / "dalwick.bak", "an older backup");
  ASSERT_TRUE(Run({"x", "", ""}, PurgeFlags));
  EXPECT_EQ(Read(root_ / "dalwick.dat"),
            Flag("Al Jackson") + Flag("Mary Smithers", "C:\\B.ZIP", ""));
  // The backup found in lower case is the one replaced, under its own name.
  EXPECT_EQ(Read(root_ / "dalwick.bak"), ThreeFlags());
  EXPECT_FALSE(fs::exists(Bak()));
  // The purged file must also be the one a review opens: its first flag is now Al Jackson.
  ASSERT_TRUE(Run({"", "q"}, ReviewFlags));
  EXPECT_TRUE(Shows(0, 4, 1, " Al Jackson "));
}

// Replacing the link itself would leave this folder with a private file and the others with the
// old one, so the link must survive and its target change.
TEST_F(FlagOperations, PurgeThroughALinkRewritesTheFileItPointsTo) {
  // Several nodes' folders may link to one shared flag file.
  fs::create_directories(root_ / "shared");
  Write(root_ / "shared" / "DALWICK.DAT", ThreeFlags());
  fs::create_symlink("shared/DALWICK.DAT", Dat());
  ASSERT_TRUE(Run({"x", "", ""}, PurgeFlags));
  EXPECT_TRUE(fs::is_symlink(Dat()));
  EXPECT_EQ(Read(root_ / "shared" / "DALWICK.DAT"),
            Flag("Al Jackson") + Flag("Mary Smithers", "C:\\B.ZIP", ""));
  EXPECT_EQ(Read(Bak()), ThreeFlags());
  // The backup belongs beside the link, and one entry in the shared folder means that neither it
  // nor a working file was left there.
  EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "shared"), fs::directory_iterator()), 1);
}

// The kept flags go to a new file, which would otherwise take the owner and mode of whoever runs
// the purge.
TEST_F(FlagOperations, PurgedFlagFileKeepsItsOwnerGroupAndMode) {
  // The door may run as another user than the sysop: it must still be able to read the file.
  Write(Dat(), ThreeFlags());
  // The ids are unlike those of the user running the test, so a match afterwards cannot come about
  // by chance. Without the right to set them there is nothing to test.
  if (chown(Dat().c_str(), 4321, 4322) != 0) {
    GTEST_SKIP() << "only root can give a file away";
  }
  ASSERT_EQ(chmod(Dat().c_str(), 0640), 0);
  ASSERT_TRUE(Run({"x", "", ""}, PurgeFlags));
  struct stat st {};
  ASSERT_EQ(stat(Dat().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Read(Dat()), Flag("Al Jackson") + Flag("Mary Smithers", "C:\\B.ZIP", ""));
}

// The three operations run from the menu to prove that control returns there. The last line fed is
// always "q", so the last captured screen must be the menu again.
TEST_F(FlagOperations, MissingOrEmptyFlagFileGivesANoticeAndTheMenu) {
  struct Case {
    bool exists;
    std::string notice;
  } cases[] = {{false, std::string(kFlagFileMissingText)}, {true, std::string(kFlagFileEmptyText)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notice);
    fs::remove(Dat());
    fs::remove(Bak());
    if (c.exists) Write(Dat(), "");
    // Search asks for the name before it gives the notice, hence its additional line.
    for (std::vector<std::string> lines :
         {std::vector<std::string>{"r", "q"}, {"s", "john", "q"}, {"p", "q"}}) {
      SCOPED_TRACE(lines.front());
      watcher_.Clear();
      ASSERT_TRUE(Run(lines, ManagerMenu));
      EXPECT_TRUE(watcher_.Seen(c.notice));
      EXPECT_TRUE(PromptShows(lines.size() - 1, "Main Menu"));
      // A purge with nothing to go through must not leave a backup, nor create a flag file that
      // was not there.
      EXPECT_FALSE(fs::exists(Bak()));
      EXPECT_EQ(fs::exists(Dat()), c.exists);
    }
  }
}

// The file holds one whole flag of five lines and then a record of three, the last without a line
// end. The short record has to be shown, found and kept like the others.
TEST_F(FlagOperations, LineCountNotAMultipleOfFiveLosesNoLine) {
  const std::string odd =
      Flag("John Smith") + std::string(79, '-') + "\r\nHalf Record\r\nits created line";
  Write(Dat(), odd);
  ASSERT_TRUE(Run({"", ""}, ReviewFlags));
  EXPECT_TRUE(Shows(1, 4, 1, " Half Record "));
  EXPECT_TRUE(watcher_.Seen("Last Caller Record Found!"));
  ASSERT_TRUE(Run({"half", "n"}, SearchFlags));
  EXPECT_TRUE(Shows(1, 6, 1, " Half Record "));
  ASSERT_TRUE(Run({"", ""}, PurgeFlags));
  // Keeping everything changes just one thing: the unfinished last line gains its CR LF. The
  // backup stays without it.
  EXPECT_EQ(Read(Dat()), odd + "\r\n");
  EXPECT_EQ(Read(Bak()), odd);
  ASSERT_TRUE(Run({"x", ""}, PurgeFlags));
  // With the whole flag eliminated, the short record is written with its three lines and is not
  // filled up to five.
  EXPECT_EQ(Read(Dat()), std::string(79, '-') + "\r\nHalf Record\r\nits created line\r\n");
}

// The single "p" is followed by "q" at the menu, so a purge that went on to ask about a flag would
// take the "q" as its answer.
TEST_F(FlagOperations, PurgeWhoseBackupFailsLeavesTheFlagFileAlone) {
  Write(Dat(), ThreeFlags());
  fs::create_directories(Bak());  // no file can be made there
  ASSERT_TRUE(Run({"p", "q"}, ManagerMenu));
  EXPECT_TRUE(watcher_.Seen(kBackupFailedText));
  EXPECT_FALSE(watcher_.Seen("Caller Flag Found!"));
  EXPECT_EQ(Read(Dat()), ThreeFlags());
  EXPECT_TRUE(PromptShows(1, "Main Menu"));
}

// Sets or clears the immutable flag of a file; false where the file system or the rights refuse it.
bool SetImmutable(const fs::path& path, bool on) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  // The flags are read first because setting them replaces the whole set; the one bit is changed
  // and the others go back as they were. If the read fails, nothing is set.
  bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return done;
}

// Each lock tells whether the file really became unwritable, which depends on the user and the
// file system. The notice has to come before the first flag, so that nobody answers a long file in
// vain.
TEST_F(FlagOperations, PurgeOfAFlagFileThatCannotBeWrittenSaysSoBeforeAnyFlag) {
  struct Case {
    std::string kind;
    std::function<bool()> lock;
    std::function<void()> unlock;
  } cases[] = {
      {"read-only",
       [&] {
         fs::permissions(Dat(), fs::perms::owner_read | fs::perms::group_read);
         return geteuid() != 0;  // root writes a read-only file
       },
       [&] { fs::permissions(Dat(), fs::perms::owner_read | fs::perms::owner_write); }},
      {"immutable", [&] { return SetImmutable(Dat(), true); }, [&] { SetImmutable(Dat(), false); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Write(Dat(), ThreeFlags());
    const bool locked = c.lock();
    if (locked) {
      watcher_.Clear();
      // EXPECT, not ASSERT: a failure must not return from the test before the unlock below, or
      // the file would stay locked.
      EXPECT_TRUE(Run({"x", "x", "x"}, PurgeFlags));
      EXPECT_TRUE(watcher_.Seen(kRewriteFailedText));
      EXPECT_FALSE(watcher_.Seen("Caller Flag Found!"));
      EXPECT_EQ(Read(Dat()), ThreeFlags());
    }
    // Unlocking also runs after a lock that did not hold, so that the next case can write the file
    // again.
    c.unlock();
    // GTEST_SKIP would return from the whole test and drop the cases still to come, so the skipped
    // one is only printed.
    if (!locked) std::cout << "[  SKIPPED ] " << c.kind << ": cannot be made unwritable here\n";
  }
}

// Two answers for three flags make Run return false in the middle of the purge. By then the backup
// is complete, but no eliminated flag may be gone from the flag file.
TEST_F(FlagOperations, PurgeBrokenOffLeavesTheFlagFileWhole) {
  Write(Dat(), ThreeFlags());
  EXPECT_FALSE(Run({"x", "x"}, PurgeFlags));  // the run ends at the third flag
  EXPECT_EQ(Read(Dat()), ThreeFlags());
  EXPECT_EQ(Read(Bak()), ThreeFlags());
  // Any other entry would be a working file the broken-off purge left behind.
  for (const auto& entry : fs::directory_iterator(root_)) {
    EXPECT_TRUE(entry.path() == Dat() || entry.path() == Bak()) << entry.path();
  }
}

// Ctrl-C comes as the second answer, after one flag was already marked for elimination. The two
// entries left in the folder are the flag file and its backup.
TEST_F(FlagOperations, PurgeStoppedWithCtrlCLeavesTheFlagFileWhole) {
  Write(Dat(), ThreeFlags());
  EXPECT_FALSE(Run({"x", "\x03"}, PurgeFlags));
  EXPECT_EQ(lastExit_, kInterruptedExit);
  EXPECT_EQ(Read(Dat()), ThreeFlags());
  EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);
}

TEST_F(FlagOperations, FlagsAddedDuringAPurgeStay) {
  Write(Dat(), ThreeFlags());
  // Line numbers count from 0, so the flag is appended while the second flag is being answered.
  keyboard_.onLine = [&](int line) {
    if (line == 1) std::ofstream(Dat(), std::ios::binary | std::ios::app) << Flag("Late Comer");
  };
  // Three answers are enough although the file has four flags by the end: the late one is carried
  // over without being asked about.
  ASSERT_TRUE(Run({"x", "", "x"}, PurgeFlags));
  EXPECT_EQ(Read(Dat()), Flag("Al Jackson") + Flag("Late Comer"));
}

// Unlike an append, the rename puts a different file under the same name. The answers given belong
// to the old flags, so they must not be applied to it.
TEST_F(FlagOperations, APurgeWhoseFlagFileAnotherPurgeReplacedLeavesThatOneAlone) {
  Write(Dat(), ThreeFlags());
  const std::string other =
      Flag("Other One") + Flag("Other Two") + Flag("Other Three") + Flag("Other Four");
  keyboard_.onLine = [&](int line) {
    if (line != 1) return;
    // A second dalwadd finishes its own purge (and adds) while this one is at the second flag.
    Write(root_ / "NEW.TMP", other);
    fs::rename(root_ / "NEW.TMP", Dat());
  };
  ASSERT_TRUE(Run({"x", "", ""}, PurgeFlags));
  EXPECT_EQ(Read(Dat()), other);
  EXPECT_TRUE(watcher_.Seen(kReplacedText));
}

// The contents a reader may see are worked out beforehand, one for the start and one after each
// purge, and the thread compares what it reads with them.
TEST_F(FlagOperations, AReaderDuringPurgesSeesTheOldFileOrTheNewOneNeverHalf) {
  std::string content;
  for (int i = 0; i < 150; ++i) content += Flag("Caller Number " + std::to_string(i));
  // Four purges, each eliminating every third flag that is left.
  std::vector<std::string> versions = {content};
  std::vector<std::vector<std::string>> scripts;
  // With every third flag eliminated from the first on, 150 flags become 100, then 66, 44 and 29.
  for (int pass = 0; pass < 4; ++pass) {
    const std::string& last = versions.back();
    std::vector<std::string> answers;
    std::string kept;
    size_t at = 0;
    for (size_t i = 0; at < last.size(); ++i) {
      size_t end = at;
      // Each find starts behind the previous line end, so after five rounds end is the start of
      // the next flag.
      for (int line = 0; line < 5; ++line) end = last.find("\r\n", end) + 2;
      answers.push_back(i % 3 == 0 ? "x" : "");
      if (i % 3 != 0) kept += last.substr(at, end - at);
      at = end;
    }
    scripts.push_back(answers);
    // last refers into versions, and this push may move its elements, so last must not be used
    // after it.
    versions.push_back(kept);
  }
  Write(Dat(), content);
  const std::string path = Dat().string();
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, bad{0};
  // versions and path are complete before the thread starts and do not change while it runs; only
  // the atomics are shared for writing.
  std::thread reader([&] {
    while (!stop) {
      std::ifstream in(path, std::ios::binary);
      if (!in) continue;  // between unlink and rename there is always a file, but be safe
      const std::string seen((std::istreambuf_iterator<char>(in)), {});
      if (std::find(versions.begin(), versions.end(), seen) == versions.end()) ++bad;
      ++reads;
    }
  });
  // The four purges ask about 150 + 100 + 66 + 44 = 360 flags, and they do so with no renderer
  // attached.
  screen_.AttachRenderer(nullptr);
  for (const auto& answers : scripts) {
    ASSERT_TRUE(Run(answers, PurgeFlags));
  }
  stop = true;
  reader.join();
  EXPECT_EQ(bad, 0);
  // Without a single read, a count of no bad ones would prove nothing.
  EXPECT_GT(reads, 0);
  EXPECT_EQ(Read(Dat()), versions.back());
}

}  // namespace
}  // namespace dalwick::manager

// Tests for the drop-file write-back: every format read and written back
// unchanged, then with the session's changes, files with more lines than the
// format, the error path, and a write-back that dies halfway.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "dropfile/dropfile_text.h"
#include "platform/base/signals.h"
#include "session/drop_file_io.h"
#include "session/drop_file_test_rig.h"

namespace dalwick::session {
namespace {

using namespace dropfile;

using testing::ChangeLevelTimeAndToggles;
using testing::DropFileRig;
using testing::Fixture;

// Reads a fixture as the BBS left it, runs start-up's closing steps and writes it back.
std::string RoundTrip(DropFileRig& rig, const std::string& fixture, const std::string& dropFile,
                      const std::function<void(DropFileRig&)>& session = {}) {
  rig.Write(dropFile, Fixture(fixture));
  rig.UseDropFile(dropFile);
  EXPECT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), -1);
  rig.FinishStartUp();
  if (session) session(rig);
  EXPECT_EQ(rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); }), -1);
  return rig.Read(dropFile);
}

// The fixture with some lines (1-based) replaced, and lines appended.
std::string Edited(const std::string& fixture, const std::map<int, std::string>& lines,
                   const std::string& appended = "") {
  TextLines text = SplitLines(Fixture(fixture));
  for (const auto& [n, value] : lines) text.lines[static_cast<std::size_t>(n - 1)] = value;
  return JoinLines(text.lines, text.ends) + appended;
}

TEST(WriteBackDropFile, ReturnsEachTextFormatAsItCame) {
  struct Case {
    const char* name;
    const char* fixture;
    const char* dropFile;
    std::string expected;  // what the BBS gets back: every line it wrote, as it wrote it
  } cases[] = {
      {"DOOR.SYS, 52 lines, CR LF: the date with its slashes", "door52_crlf.sys", "DOOR.SYS",
       Fixture("door52_crlf.sys")},
      {"DOOR.SYS, 31 lines, LF: comes back with 32, LF, rip as written", "door31_lf.sys",
       "DOOR.SYS", Fixture("door31_lf.sys") + "\n"},
      {"DOOR.SYS, 33 lines, mixed ends, no final end: local, blanks and zeros kept",
       "door33_mixed.sys", "DOOR.SYS", Fixture("door33_mixed.sys")},
      {"CALLINFO.BBS, 36 lines, CR LF", "callinfo_crlf.bbs", "CALLINFO.BBS",
       Fixture("callinfo_crlf.bbs")},
      {"CALLINFO.BBS, 30 lines, LF: comes back with 36", "callinfo30_lf.bbs", "CALLINFO.BBS",
       Fixture("callinfo30_lf.bbs") + "\n\n\n\n1\n\n"},
      {"DORINFO1.DEF: line 6 with its leading blank", "dorinfo1_crlf.def", "DORINFO1.DEF",
       Fixture("dorinfo1_crlf.def")},
      {"DORINFO.DEF, 12 lines, LF, local", "dorinfo_local_lf.def", "DORINFO.DEF",
       Fixture("dorinfo_local_lf.def")},
      {"SFDOORS.DAT", "sfdoors_crlf.dat", "SFDOORS.DAT", Fixture("sfdoors_crlf.dat")},
      {"TRIBBS.SYS, LF", "tribbs_lf.sys", "TRIBBS.SYS", Fixture("tribbs_lf.sys")},
      {"TRIBBS.SYS, CR LF, speeds 0", "tribbs_local_crlf.sys", "TRIBBS.SYS",
       Fixture("tribbs_local_crlf.sys")},
      {"GTUSER.BBS is not written", "gtuser.bbs", "GTUSER.BBS", Fixture("gtuser.bbs")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DropFileRig rig;
    EXPECT_EQ(RoundTrip(rig, c.fixture, c.dropFile), c.expected);
  }
}

TEST(WriteBackDropFile, WritesUserInfoAndLeavesTheDoorSysBesideIt) {
  DropFileRig rig;
  rig.Write("DOOR.SYS", Fixture("door52_crlf.sys"));
  EXPECT_EQ(RoundTrip(rig, "userinfo_lf.dat", "USERINFO.DAT"), Fixture("userinfo_lf.dat"));
  EXPECT_EQ(rig.Read("DOOR.SYS"), Fixture("door52_crlf.sys"));
}

// The sysop raised the level, took 10 minutes, flipped every toggle, and the
// caller spent 7 minutes in the door: exactly the lines holding those values change.
TEST(WriteBackDropFile, ChangesExactlyTheLinesOfTheValuesTheSessionChanged) {
  struct Case {
    const char* fixture;
    const char* dropFile;
    std::set<int> changed;
  } cases[] = {
      {"door52_crlf.sys", "DOOR.SYS", {6, 7, 8, 9, 15, 18, 19}},
      {"callinfo_crlf.bbs", "CALLINFO.BBS", {4, 5, 9}},
      {"dorinfo1_crlf.def", "DORINFO1.DEF", {11, 12}},
      {"sfdoors_crlf.dat", "SFDOORS.DAT", {7, 11}},
      {"tribbs_lf.sys", "TRIBBS.SYS", {4, 7}},
      {"userinfo_lf.dat", "USERINFO.DAT", {8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropFile);
    DropFileRig before;
    before.Write("DOOR.SYS", Fixture("door52_crlf.sys"));
    const TextLines unchanged = SplitLines(RoundTrip(before, c.fixture, c.dropFile));
    DropFileRig after;
    after.Write("DOOR.SYS", Fixture("door52_crlf.sys"));
    const TextLines changed =
        SplitLines(RoundTrip(after, c.fixture, c.dropFile, ChangeLevelTimeAndToggles));
    ASSERT_EQ(changed.lines.size(), unchanged.lines.size());
    EXPECT_EQ(changed.ends, unchanged.ends);
    std::set<int> differing;
    for (std::size_t i = 0; i < changed.lines.size(); ++i) {
      if (changed.lines[i] != unchanged.lines[i]) differing.insert(static_cast<int>(i + 1));
    }
    EXPECT_EQ(differing, c.changed);
  }
}

// What the door did not change comes back as the BBS wrote it: numbers past
// 16 bits (lines 16, 26, 42, 51), a four-digit year (line 17), blanks and
// leading zeros; the seconds left (line 18) follow the minutes (line 19).
TEST(WriteDoorSys, KeepsWhatTheDoorDidNotChangeAndTheSecondsFollowTheMinutes) {
  const std::string bbs = Edited("door52_crlf.sys", {{15, "0110"},
                                                     {16, "40000"},
                                                     {17, "12/21/1993"},
                                                     {18, "3599"},
                                                     {19, "60"},
                                                     {26, "70000"},
                                                     {42, "99999"},
                                                     {51, "65536"}});
  DropFileRig door;
  door.Write("DOOR.SYS", bbs);
  door.UseDropFile("DOOR.SYS");
  ReadDropFile(door.ctx);
  door.FinishStartUp();
  WriteBackDropFile(door.ctx);
  EXPECT_EQ(door.Read("DOOR.SYS"), bbs);

  // Seven minutes in the door: the minutes and the seconds left change, nothing else.
  door.Write("DOOR.SYS", bbs);
  door.session = record::CallerSession{};
  door.UseDropFile("DOOR.SYS");
  ReadDropFile(door.ctx);
  door.FinishStartUp();
  door.clock.Advance(std::chrono::minutes(7));
  record::UpdateSessionTime(door.session, platform::MinuteOfDay(door.clock));
  WriteBackDropFile(door.ctx);
  EXPECT_EQ(door.Read("DOOR.SYS"), Edited("door52_crlf.sys", {{15, "0110"},
                                                              {16, "40000"},
                                                              {17, "12/21/1993"},
                                                              {18, "3180"},
                                                              {19, "53"},
                                                              {26, "70000"},
                                                              {42, "99999"},
                                                              {51, "65536"}}));
}

// A DOOR.SYS that is a symlink (a node folder pointing at the BBS's file)
// stays a link, and the file it names gets the values; its mode, owner and
// group stay the BBS's.
TEST(WriteBackDropFile, WritesTheFileASymlinkNamesAndKeepsItsModeOwnerAndGroup) {
  DropFileRig rig;
  ASSERT_EQ(mkdir(rig.Path("bbs").c_str(), 0755), 0);
  rig.Write("bbs/DOOR.SYS", Fixture("door52_crlf.sys"));
  ASSERT_EQ(chmod(rig.Path("bbs/DOOR.SYS").c_str(), 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(rig.Path("bbs/DOOR.SYS").c_str(), 1234, 2345), 0);
  }
  ASSERT_EQ(symlink("bbs/DOOR.SYS", rig.Path("DOOR.SYS").c_str()), 0);
  rig.UseDropFile("DOOR.SYS");
  ReadDropFile(rig.ctx);
  rig.FinishStartUp();
  rig.session.securityLevel = 111;
  WriteBackDropFile(rig.ctx);
  struct stat link {};
  ASSERT_EQ(lstat(rig.Path("DOOR.SYS").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(SplitLines(rig.Read("bbs/DOOR.SYS")).lines[14], "111");
  struct stat file {};
  ASSERT_EQ(stat(rig.Path("bbs/DOOR.SYS").c_str(), &file), 0);
  EXPECT_EQ(file.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(file.st_uid, 1234u);
    EXPECT_EQ(file.st_gid, 2345u);
  }
}

TEST(WriteDoorSys, WritesTheValuesInTheFormsTheBbsReads) {
  DropFileRig rig;
  const std::string back = RoundTrip(rig, "door52_crlf.sys", "DOOR.SYS", [](DropFileRig& r) {
    r.session.timeLeft = -5;  // never happens after a time update; negative numbers keep their "-"
    r.session.conferenceExited = "  7";
    r.session.securityLevel = 70000;
  });
  const TextLines lines = SplitLines(back);
  EXPECT_EQ(lines.lines[18], "-5");
  EXPECT_EQ(lines.lines[23], "7");
  EXPECT_EQ(lines.lines[14], "70000");
}

// A DOOR.SYS of 31 lines grows to the lines the door writes: 32, 33 with a
// main folder, 52 with both folders.
TEST(WriteDoorSys, WritesLine33OnlyWithAMainFolderAndTheRestOnlyWithBoth) {
  struct Case {
    const char* main;
    const char* gen;
    std::size_t lines;
  } cases[] = {
      {"", "", 32}, {"", "C:\\GEN", 32}, {"C:\\MAIN", "", 33}, {"C:\\MAIN", "C:\\GEN", 52}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.main) + "|" + c.gen);
    DropFileRig rig;
    const std::string back = RoundTrip(rig, "door31_lf.sys", "DOOR.SYS", [&](DropFileRig& r) {
      r.session.mainDirPath = c.main;
      r.session.genDirPath = c.gen;
    });
    EXPECT_EQ(SplitLines(back).lines.size(), c.lines);
  }
}

// A BBS's file with more lines than the format writes for the values it holds
// (a Linux host has no DOS main folder for DOOR.SYS line 33, an optional last
// line left empty): every line comes back, each byte as the BBS wrote it but
// those of the values the session changed.
TEST(WriteBackDropFile, KeepsTheLinesTheBbsWroteBeyondThoseTheFormatWrites) {
  const std::string door52 = Fixture("door52_crlf.sys");
  const struct Case {
    const char* name;
    const char* dropFile;
    std::string bbs;        // what the BBS wrote
    std::set<int> changed;  // the lines ChangeLevelTimeAndToggles changes
  } cases[] = {
      {"DOOR.SYS, 52 lines, line 33 empty",
       "DOOR.SYS",
       Fixture("door52_no_main_crlf.sys"),
       {6, 7, 8, 9, 15, 18, 19}},
      {"DOOR.SYS, 52 lines, line 34 empty",
       "DOOR.SYS",
       Edited("door52_crlf.sys", {{34, ""}}),
       {6, 7, 8, 9, 15, 18, 19}},
      {"DOOR.SYS, 52 lines, lines 33 and 34 blanks, two lines after",
       "DOOR.SYS",
       Edited("door52_crlf.sys", {{33, "   "}, {34, " "}}, "EXTRA 53\r\nEXTRA 54\r\n"),
       {6, 7, 8, 9, 15, 18, 19}},
      {"DOOR.SYS, 40 lines, line 33 empty, no final end",
       "DOOR.SYS",
       [&] {
         TextLines text = SplitLines(door52);
         text.lines.resize(40);
         text.lines[32].clear();
         text.ends.resize(40);
         text.ends.back().clear();
         return JoinLines(text.lines, text.ends);
       }(),
       {6, 7, 8, 9, 15, 18, 19}},
      {"DORINFO1.DEF, line 13 empty",
       "DORINFO1.DEF",
       Edited("dorinfo1_crlf.def", {{13, ""}}),
       {11, 12}},
      {"DORINFO1.DEF, line 13 blanks",
       "DORINFO1.DEF",
       Edited("dorinfo1_crlf.def", {{13, "  "}}),
       {11, 12}},
      {"SFDOORS.DAT, line 33 empty",
       "SFDOORS.DAT",
       Edited("sfdoors_crlf.dat", {{33, ""}}),
       {7, 11}},
      {"SFDOORS.DAT, line 33 empty, a line after",
       "SFDOORS.DAT",
       Edited("sfdoors_crlf.dat", {{33, ""}}, "EXTRA 34\r\n"),
       {7, 11}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DropFileRig same;
    same.Write(c.dropFile, c.bbs);
    same.UseDropFile(c.dropFile);
    ReadDropFile(same.ctx);
    same.FinishStartUp();
    WriteBackDropFile(same.ctx);
    EXPECT_EQ(same.Read(c.dropFile), c.bbs);

    DropFileRig changed;
    changed.Write(c.dropFile, c.bbs);
    changed.UseDropFile(c.dropFile);
    ReadDropFile(changed.ctx);
    changed.FinishStartUp();
    ChangeLevelTimeAndToggles(changed);
    WriteBackDropFile(changed.ctx);
    const TextLines bbs = SplitLines(c.bbs), back = SplitLines(changed.Read(c.dropFile));
    ASSERT_EQ(back.lines.size(), bbs.lines.size());
    EXPECT_EQ(back.ends, bbs.ends);
    std::set<int> differing;
    for (std::size_t i = 0; i < bbs.lines.size(); ++i) {
      if (back.lines[i] != bbs.lines[i]) differing.insert(static_cast<int>(i + 1));
    }
    EXPECT_EQ(differing, c.changed);
  }
}

TEST(WriteBackDropFile, WritesNumbersWithTheBlanksAndCodesEachFormatUses) {
  DropFileRig dor;
  TextLines d = SplitLines(RoundTrip(dor, "dorinfo1_crlf.def", "DORINFO1.DEF",
                                     [](DropFileRig& r) { r.session.securityLevel = -3; }));
  EXPECT_EQ(d.lines[10], "-3");
  EXPECT_EQ(d.lines[11], " 60");

  struct Speed {
    const char* speed;
    const char* code;
  } speeds[] = {{"2400", "0"},  {"300", "1"},   {"1200", "2"},     {"9600", "3"},
                {"19200", "4"}, {"LOCAL", "5"}, {"14400", "14400"}};
  for (const auto& s : speeds) {
    SCOPED_TRACE(s.speed);
    DropFileRig rig;
    const TextLines c =
        SplitLines(RoundTrip(rig, "callinfo_crlf.bbs", "CALLINFO.BBS",
                             [&](DropFileRig& r) { r.session.connectSpeed = s.speed; }));
    EXPECT_EQ(c.lines[1], s.code);
    EXPECT_EQ(c.lines.size(), 36u);
  }

  DropFileRig sf;
  const TextLines s =
      SplitLines(RoundTrip(sf, "sfdoors_crlf.dat", "SFDOORS.DAT", [](DropFileRig& r) {
        r.session.connectSpeed = "LOCAL";
        r.session.errorCorrected = true;
      }));
  EXPECT_EQ(s.lines[4], "0");
  EXPECT_EQ(s.lines[20], "TRUE");
}

TEST(WriteBackDropFile, CarriesBackTheLinesAfterTheFormatsOwn) {
  DropFileRig door;
  const std::string extra = "EXTRA 53\r\nEXTRA 54\r\n";
  door.Write("DOOR.SYS", Fixture("door52_crlf.sys") + extra);
  door.UseDropFile("DOOR.SYS");
  ReadDropFile(door.ctx);
  door.FinishStartUp();
  WriteBackDropFile(door.ctx);
  EXPECT_EQ(door.Read("DOOR.SYS"), Fixture("door52_crlf.sys") + extra);

  // Line 13 is empty here, so the door leaves it out; the extra line keeps its place.
  DropFileRig dor;
  dor.Write("DORINFO1.DEF", Edited("dorinfo1_crlf.def", {{6, "0"}, {13, ""}}) + "EXTRA 14\r\n");
  dor.UseDropFile("DORINFO1.DEF");
  ReadDropFile(dor.ctx);
  dor.FinishStartUp();
  WriteBackDropFile(dor.ctx);
  EXPECT_EQ(dor.Read("DORINFO1.DEF"),
            Edited("dorinfo1_crlf.def", {{6, "0"}, {13, ""}}) + "EXTRA 14\r\n");
}

TEST(WriteBackDropFile, WritesCrLfWhenTheFileHadNoLineEnds) {
  DropFileRig rig;
  rig.Write("GTUSER.BBS", "x");
  rig.session.dropFileType = record::DropFileType::kTriBbs;
  rig.UseDropFile("TRIBBS.SYS");
  WriteBackDropFile(rig.ctx);
  const std::string back = rig.Read("TRIBBS.SYS");
  EXPECT_EQ(SplitLines(back).lines.size(), 18u);
  EXPECT_EQ(LineEndStyle(SplitLines(back).ends), "\r\n");
  EXPECT_EQ(back.find('\n'), back.find('\r') + 1);
}

TEST(WriteBackDropFile, ShowsTheErrorForATypeWithoutAWriterAndGoesOn) {
  DropFileRig rig;
  EXPECT_EQ(rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); }), -1);
  EXPECT_NE(rig.screen.RowText(20).find("Error writing System File!!"), std::string::npos);
  EXPECT_GE(rig.clock.slept, std::chrono::seconds(3));
  EXPECT_EQ(rig.line.received, "");
}

// A node folder the door may not write (root's, or read-only): a drop file
// it may write is rewritten in place (same file, new content); one it may not
// is error 70 and stays as it was. As nobody when the suite runs as root.
TEST(WriteBackDropFile, AFolderThatRefusesNewFilesGetsAWritableFileRewrittenInPlace) {
  const struct {
    mode_t fileMode;
    int exitCode;  // -1: the write-back returned
    bool rewritten;
  } cases[] = {{0666, -1, true}, {0444, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fileMode);
    DropFileRig rig;
    const bool root = geteuid() == 0;
    std::filesystem::create_directory(rig.Path("node"));
    rig.Write("node/DOOR.SYS", Fixture("door52_crlf.sys"));
    rig.UseDropFile("node/DOOR.SYS");
    ReadDropFile(rig.ctx);
    rig.FinishStartUp();
    rig.session.securityLevel = 111;
    ASSERT_EQ(chmod(rig.Path("node/DOOR.SYS").c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(rig.Path("node").c_str(), 0555), 0);
    ASSERT_EQ(chmod(rig.dir.c_str(), 0777), 0);  // where the error log goes
    struct stat before {};
    ASSERT_EQ(stat(rig.Path("node/DOOR.SYS").c_str(), &before), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
      _exit(rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); }) + 10);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    chmod(rig.Path("node").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 100) GTEST_SKIP() << "cannot drop root's privileges to nobody";
    EXPECT_EQ(WEXITSTATUS(status) - 10, c.exitCode) << rig.ErrorLog();
    const std::string back = rig.Read("node/DOOR.SYS");
    EXPECT_EQ(SplitLines(back).lines[14], c.rewritten ? "111" : "110");
    if (!c.rewritten) {
      EXPECT_EQ(back, Fixture("door52_crlf.sys"));
      EXPECT_NE(rig.ErrorLog().find("ERROR #  70 "), std::string::npos) << rig.ErrorLog();
    }
    struct stat after {};
    ASSERT_EQ(stat(rig.Path("node/DOOR.SYS").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(rig.Path("node")),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// A full disk while writing DOOR.SYS: error 61 goes to the handler, the old
// file stays, and no half-written new file is left beside it.
TEST(WriteBackDropFile, AFullDiskIsARunTimeErrorAndLeavesTheOldFile) {
  DropFileRig rig;
  rig.Write("DOOR.SYS", Fixture("door52_crlf.sys"));
  rig.UseDropFile("DOOR.SYS");
  ReadDropFile(rig.ctx);
  rig.FinishStartUp();
  rig.session.comment = std::string(4096, 'x');
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG, as on a full disk
    struct rlimit limit {
      100, 100
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); }) == 1 ? 0 : 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write-back did not end in the error handler";
  EXPECT_NE(rig.ErrorLog().find("ERROR #  61 "), std::string::npos) << rig.ErrorLog();
  EXPECT_EQ(rig.Read("DOOR.SYS"), Fixture("door52_crlf.sys"));
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(rig.dir)) ++files;
  EXPECT_EQ(files, 2u) << "DOOR.SYS and TOLVANE.ERR only";
}

// A file-size limit below the new DOOR.SYS: the write past it is the full
// disk's error, not the end of the door by SIGXFSZ; the BBS still finds its
// old file whole, and no temporary is left beside it.
TEST(WriteBackDropFile, AFileSizeLimitIsADiskFullThatLeavesTheOldFileWhole) {
  DropFileRig rig;
  rig.Write("DOOR.SYS", Fixture("door52_crlf.sys"));
  rig.UseDropFile("DOOR.SYS");
  ReadDropFile(rig.ctx);
  rig.FinishStartUp();
  rig.session.comment = std::string(4096, 'x');  // the new file is larger than the limit
  // In a child: the limit and the door's signals stay there.
  const pid_t child = fork();
  if (child == 0) {
    platform::InstallProgramSignals(platform::SignalEndings::kEndTheVisit);
    struct rlimit limit {
      1000, 1000
    };
    setrlimit(RLIMIT_FSIZE, &limit);
    const int code = rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); });
    const bool said = rig.messages.lines.size() == 1 &&
                      rig.messages.lines[0].find("error 61 (Disk Full)") != std::string::npos;
    _exit(code == 1 && said ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not the error handler's exit with a Disk Full line";
  EXPECT_EQ(rig.Read("DOOR.SYS"), Fixture("door52_crlf.sys"));
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(rig.dir)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, (std::set<std::string>{"DOOR.SYS", "TOLVANE.ERR"}));
  EXPECT_NE(rig.Read("TOLVANE.ERR").find("ERROR #  61"), std::string::npos);
}

}  // namespace
}  // namespace dalwick::session

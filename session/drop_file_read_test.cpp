// Tests for the text drop files read from disk: USERINFO.DAT over the DOOR.SYS
// beside it, names in any case, the missing-file and unknown-name paths, and
// input no BBS should write (each format's fields are beside its codec).
#include <gtest/gtest.h>

#include "dropfile/dropfile_text.h"
#include "dropfile/record_fields_rig.h"
#include "session/drop_file_io.h"
#include "session/drop_file_test_rig.h"

namespace dalwick::session {
namespace {

using namespace dropfile;

using testing::DropFileRig;
using testing::ExpectFields;
using testing::Fixture;

// Runs ReadDropFile and its helpers on real files in a rig's folder and compares the record,
// screen, error log and sysop messages with what each format should give. A test usually writes a
// fixture or a made-up file, names it with UseDropFile and calls the reader inside ExitCodeOf,
// where -1 means that it returned and 1 that it ended the program. Tables of cases build a new rig
// for each row, so no record or file carries over. Formats that use the time read the rig's clock,
// which therefore has to be set before the read.
struct FormatCase {
  const char* name;
  const char* fixture;
  const char* dropFile;  // the name the BBS gives it
  std::map<std::string, std::string> expected;
};

// The ASSERT in here leaves this helper only, not the calling test, which then still goes on to
// its own checks.
void ReadFixture(DropFileRig& rig, const FormatCase& c) {
  rig.Write(c.dropFile, Fixture(c.fixture));
  rig.UseDropFile(c.dropFile);
  ASSERT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), -1) << "the reader ended the program";
}

TEST(ReadDropFile, ReadsUserInfoOverTheDoorSysBesideIt) {
  DropFileRig rig;
  // USERINFO.DAT is laid over the DOOR.SYS of the same folder, so this file must exist before the
  // read. Fields that USERINFO.DAT lacks, such as the port and security level, keep the DOOR.SYS
  // values, as the last four entries check.
  rig.Write("DOOR.SYS", Fixture("door52_crlf.sys"));
  const FormatCase c{"USERINFO.DAT", "userinfo_lf.dat", "USERINFO.DAT", {}};
  ReadFixture(rig, c);
  ExpectFields(rig.session, {{"dropFileType", "8"},
                             {"userName", "John Smith"},
                             {"connectSpeed", "14400"},
                             {"kept line 3", "L3"},
                             {"ansiNgText", "Y"},
                             {"errorCorrected", "1"},
                             {"loginTimeText", "14:05"},
                             {"loginTime", "14:05"},
                             {"loginMinute", "845"},
                             {"kept line 7", "L7"},
                             {"minutesLeft", "55"},
                             {"kept line 9", "L9"},
                             {"lastConference", "2"},
                             {"kept line 11", "11"},
                             {"kept line 12", "L12"},
                             {"kept line 13", "13"},
                             {"kept line 14", "L14"},
                             {"alias", "Johnny"},
                             {"kept line 16", "L16"},
                             {"kept line 17", "17"},
                             {"kept line 18", "18"},
                             {"lastNewFilesScanDate", "12/20/93"},
                             // from the DOOR.SYS
                             {"comPort", "2"},
                             {"securityLevel", "110"},
                             {"timesOn", "42"},
                             {"nodeNumber", "3"}});
  // The path must still name USERINFO.DAT although DOOR.SYS was read on the way.
  EXPECT_EQ(rig.session.dropFilePath, rig.Path("USERINFO.DAT"));
  EXPECT_EQ(rig.session.savedDropFilePath, rig.Path("USERINFO.DAT"));
}

TEST(ReadDropFile, FindsTheFileWithoutRegardToCase) {
  DropFileRig rig;
  // Written in lower case and asked for in upper case, so on a case-sensitive disk the read
  // depends on the lookup ignoring case.
  rig.Write("door.sys", Fixture("door52_crlf.sys"));
  rig.UseDropFile("DOOR.SYS");
  ASSERT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), -1);
  EXPECT_EQ(rig.session.userName, "John Smith");
}

TEST(ReadDropFile, TellsTheSysopAndEndsWhenTheFileIsMissing) {
  struct Case {
    const char* dropFile;
    // The number the error log shows as the line. USERINFO.DAT shares 30 with DOOR.SYS because the
    // DOOR.SYS beside it is asked for first and is missing too.
    int location;
  } cases[] = {{"PCBOARD.SYS", 50},  {"USERS.SYS", 60},    {"DOOR.SYS", 30},
               {"CALLINFO.BBS", 20}, {"DORINFO1.DEF", 40}, {"SFDOORS.DAT", 120},
               {"USERINFO.DAT", 30}, {"GTUSER.BBS", 45},   {"TRIBBS.SYS", 73}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropFile);
    DropFileRig rig;
    rig.UseDropFile(c.dropFile);
    EXPECT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), 1);
    // Matches the log text exactly, double blanks included. 53 is the error number for a missing
    // file, while a path that exists but is no plain file would give 54.
    EXPECT_NE(rig.ErrorLog().find("ERROR #  53  in Line " + std::to_string(c.location) + "  ON "),
              std::string::npos)
        << rig.ErrorLog();
    EXPECT_EQ(rig.line.received, "") << "nothing goes to the caller";
  }
}

TEST(ReadDropFile, ReportsAMissingUserInfoAtItsOwnLocation) {
  DropFileRig rig;
  // With DOOR.SYS in place the first read succeeds, so the failure is that of USERINFO.DAT itself
  // and carries location 75 instead of 30.
  rig.Write("DOOR.SYS", Fixture("door52_crlf.sys"));
  rig.UseDropFile("USERINFO.DAT");
  EXPECT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), 1);
  EXPECT_NE(rig.ErrorLog().find("ERROR #  53  in Line 75  ON "), std::string::npos)
      << rig.ErrorLog();
}

TEST(CheckDropFileExists, ShowsTheMessageOnTheLocalScreenBeforeTheHandler) {
  DropFileRig rig;
  // The error handler clears the screen; what it leaves is checked by its own tests.
  EXPECT_EQ(rig.ExitCodeOf([&] {
    CheckDropFileExists(rig.ctx, rig.Path("NONE.SYS"), common::ErrorLocation::kDoorSys);
  }),
            1);
  EXPECT_GE(rig.screen.BellCount(), 1);
  // Time slept on the fake clock, so the test itself does not wait. The bound lies a second under
  // the nominal pause.
  EXPECT_GE(rig.clock.slept, std::chrono::seconds(3)) << "the 4-second pause";
  // One character is enough: the check opens the file and looks at whether it exists and is a
  // plain file, not at its contents.
  rig.Write("THERE.SYS", "x");
  EXPECT_EQ(rig.ExitCodeOf([&] {
    CheckDropFileExists(rig.ctx, rig.Path("THERE.SYS"), common::ErrorLocation::kDoorSys);
  }),
            -1);
}

TEST(ReadDropFile, EndsWithTheConfigurationErrorForAnUnknownName) {
  DropFileRig rig;
  // The file exists, so the program ends because no codec takes the name and not because the file
  // is missing.
  rig.Write("EXITINFO.BBS", "x\r\n");
  rig.UseDropFile("EXITINFO.BBS");
  EXPECT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), 1);
  std::string shown;
  // Rows are joined with line ends, so a name split over two rows would not be found below.
  // Wrapped breaks the list at blanks only, which keeps each name whole.
  for (int row = 1; row <= 25; ++row) shown += rig.screen.RowText(row) + "\n";
  EXPECT_NE(shown.find("Configuration error!  You must specify the path to one of the following:"),
            std::string::npos)
      << shown;
  // The list is wrapped to the heading's 72 characters. This row is 61 long; a blank and the 13
  // characters of "DORINFOx.DEF," would make 75, so that name starts the next row.
  EXPECT_NE(shown.find("USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,"),
            std::string::npos);
  EXPECT_NE(shown.find("DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS, TRIBBS.SYS or DOOR32.SYS"),
            std::string::npos);
  // The screen and the line for the sysop list every format the table reads.
  ASSERT_EQ(rig.messages.lines.size(), 1u);
  const std::string err = rig.messages.lines[0];
  // Goes through the codec table itself, so a format added there must also turn up in both texts.
  for (const DropFileCodec& codec : DropFileCodecs()) {
    const std::string name(ShownName(codec));
    EXPECT_NE(shown.find(name), std::string::npos) << name;
    EXPECT_NE(err.find(name), std::string::npos) << name << " not in: " << err;
  }
  EXPECT_EQ(rig.line.received, "");
  // The configuration error is thrown before anything is decoded, so the record's type is still
  // unset.
  EXPECT_EQ(rig.session.dropFileType, record::DropFileType::kNone);
}

// The match looks at the file name at the end, in either case and after either kind of slash. A
// folder called DORINFO does not make DOOR.SYS a DORINFO file, while DORINFO.XYZ counts as one
// whatever its extension. An unknown or empty path gives kNone.
TEST(DropFileTypeOf, PicksTheFormatByTheEndOfThePath) {
  struct Case {
    const char* path;
    record::DropFileType type;
  } cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", record::DropFileType::kPcboardSys},
      {"C:\\PCB\\USERS.SYS", record::DropFileType::kUsersSys},
      {"/srv/bbs/door.sys", record::DropFileType::kDoorSys},
      {"CALLINFO.BBS", record::DropFileType::kCallInfo},
      {"C:\\WC\\DORINFO1.DEF", record::DropFileType::kDorInfo},
      {"DORINFO.XYZ", record::DropFileType::kDorInfo},
      {"SFDOORS.DAT", record::DropFileType::kSfDoors},
      {"USERINFO.DAT", record::DropFileType::kUserInfo},
      {"GTUSER.BBS", record::DropFileType::kGtUser},
      {"TRIBBS.SYS", record::DropFileType::kTriBbs},
      {"C:\\DORINFO\\DOOR.SYS", record::DropFileType::kDoorSys},
      {"EXITINFO.BBS", record::DropFileType::kNone},
      {"", record::DropFileType::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DropFileTypeOf(c.path), c.type);
  }
}

// The level falls by one for each step through 0-9, A-Z, a-z, starting from 62. 'A' is ten steps
// in and gives 52, 'a' is 36 steps in and gives 26, and 'z' is 61 steps in and gives 1. '#', which
// is outside that sequence, gives 63.
TEST(ReadGtUser, TurnsTheFirstCharacterIntoALevel) {
  struct Case {
    char code;
    int level;
  } cases[] = {{'0', 62}, {'5', 57}, {'9', 53}, {'A', 52},
               {'Z', 27}, {'a', 26}, {'z', 1},  {'#', 63}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.code));
    DropFileRig rig;
    rig.Write("GTUSER.BBS", std::string(1, c.code) + " A B X 2400 ANSI 12-21-93 60 60 14:05\r\n");
    rig.UseDropFile("GTUSER.BBS");
    ReadDropFile(rig.ctx);
    EXPECT_EQ(rig.session.securityLevel, c.level);
  }
}

// A fixture with one line (1-based) replaced.
std::string WithLine(const std::string& fixture, int n, const std::string& value) {
  // The line ends are kept apart from the text and put back on joining, so a CR LF fixture stays
  // one and only the chosen line differs.
  TextLines text = SplitLines(Fixture(fixture));
  // `n` must be between 1 and the fixture's number of lines; the index is not checked.
  text.lines[static_cast<size_t>(n - 1)] = value;
  return JoinLines(text.lines, text.ends);
}

// "LOCAL" in each format's own way, over a fixture of a remote caller.
TEST(ReadDropFile, MakesALocalSessionInEachFormatsOwnWay) {
  // Each row changes one line of a remote caller's file. COM15 is the row that must stay remote:
  // with COM16 it marks the upper end of the port range, as 16 becomes port 0 and a local session.
  // Other rows show that a local caller may keep a port or speed from the file, such as comPort 2
  // in CALLINFO.BBS or dteSpeed 38400 in TRIBBS.SYS.
  struct Case {
    const char* name;
    const char* fixture;
    const char* dropFile;
    int line;
    const char* text;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"DOOR.SYS line 1 COM0:",
       "door52_crlf.sys",
       "DOOR.SYS",
       1,
       "COM0:",
       {{"comPort", "0"}, {"connectSpeed", "LOCAL"}, {"baudText", "19200"}}},
      {"DOOR.SYS line 1 COM16",
       "door52_crlf.sys",
       "DOOR.SYS",
       1,
       "COM16",
       {{"comPort", "0"}, {"connectSpeed", "LOCAL"}}},
      {"DOOR.SYS line 1 COM15",
       "door52_crlf.sys",
       "DOOR.SYS",
       1,
       "COM15",
       {{"comPort", "15"}, {"connectSpeed", "19200"}, {"localMode", "0"}}},
      {"CALLINFO.BBS speed code 5",
       "callinfo_crlf.bbs",
       "CALLINFO.BBS",
       2,
       "5",
       {{"connectSpeed", "LOCAL"}, {"comPort", "2"}}},
      {"CALLINFO.BBS connection type local",
       "callinfo_crlf.bbs",
       "CALLINFO.BBS",
       28,
       "local",
       {{"connectSpeed", "LOCAL"}, {"connectionType", "local"}}},
      {"CALLINFO.BBS port COM0",
       "callinfo_crlf.bbs",
       "CALLINFO.BBS",
       29,
       "COM0",
       {{"connectSpeed", "LOCAL"}, {"comPort", "0"}}},
      {"SFDOORS.DAT speed 0",
       "sfdoors_crlf.dat",
       "SFDOORS.DAT",
       5,
       "0",
       {{"connectSpeed", "LOCAL"}}},
      {"DORINFO1.DEF port COM0",
       "dorinfo1_crlf.def",
       "DORINFO1.DEF",
       4,
       "COM0",
       {{"connectSpeed", "LOCAL"}, {"dteSpeed", "LOCAL"}, {"comPort", "0"}}},
      {"TRIBBS.SYS speed 0",
       "tribbs_lf.sys",
       "TRIBBS.SYS",
       13,
       "0",
       {{"connectSpeed", "LOCAL"}, {"dteSpeed", "38400"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DropFileRig rig;
    rig.Write(c.dropFile, WithLine(c.fixture, c.line, c.text));
    rig.UseDropFile(c.dropFile);
    ASSERT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), -1);
    rig.FinishStartUp();
    ExpectFields(rig.session, c.expected);
    // Each row has to list connectSpeed, since at() throws for a key that is not there. The local
    // flag must agree with that speed in both directions.
    EXPECT_EQ(rig.session.localMode, c.expected.at("connectSpeed") == "LOCAL");
  }
}

// The logon time as each format gives it: hours from its first two
// characters, minutes from its last two, also when the hour has one digit.
TEST(ReadDropFile, TakesTheLoginMinuteFromTheLogonTime) {
  // The login minute counts from midnight: 14:05 is 14 * 60 + 5 = 845 and 9:05 is 545. A bare "9"
  // is taken as nine o'clock, 540. The CALLINFO.BBS rows lose their "AM" or seconds in loginTime.
  // For SFDOORS.DAT 32700 seconds are 9 hours and 5 minutes, written "9:5" without padding, while
  // the minute stays the clock's 14 * 60 + 30 = 870.
  struct Case {
    const char* fixture;
    const char* dropFile;
    int line;
    const char* text;
    const char* loginTime;
    int loginMinute;
  } cases[] = {
      {"door52_crlf.sys", "DOOR.SYS", 44, "14:05", "14:05", 845},
      {"door52_crlf.sys", "DOOR.SYS", 44, "9:05", "9:05", 545},
      {"door52_crlf.sys", "DOOR.SYS", 44, "09:05", "09:05", 545},
      {"door52_crlf.sys", "DOOR.SYS", 44, "9", "9", 540},
      {"callinfo_crlf.bbs", "CALLINFO.BBS", 11, "9:05 AM", "9:05", 545},
      {"callinfo_crlf.bbs", "CALLINFO.BBS", 11, "14:05:33", "14:05", 845},
      {"userinfo_lf.dat", "USERINFO.DAT", 6, "9:05", "9:05", 545},
      // SFDOORS.DAT gives seconds; its login minute is the clock's (14:30).
      {"sfdoors_crlf.dat", "SFDOORS.DAT", 15, "32700", "9:5", 870},
      {"sfdoors_crlf.dat", "SFDOORS.DAT", 15, "0", "0:0", 870},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dropFile) + " " + c.text);
    DropFileRig rig;
    // Needed by the USERINFO.DAT row, which reads DOOR.SYS first. It must come before the next
    // write, or the DOOR.SYS rows would get the unchanged fixture back.
    rig.Write("DOOR.SYS", Fixture("door52_crlf.sys"));
    rig.Write(c.dropFile, WithLine(c.fixture, c.line, c.text));
    rig.UseDropFile(c.dropFile);
    ASSERT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), -1);
    ExpectFields(rig.session,
                 {{"loginTime", c.loginTime}, {"loginMinute", std::to_string(c.loginMinute)}});
  }
}

// The minutes left are the smaller allowance less the minutes since the
// caller logged on, also when the BBS logon was before midnight.
TEST(ReadGtUser, TakesTheMinutesSinceLogonFromTheSmallerAllowance) {
  // In the first row the smaller allowance is 45 and 25 minutes have passed since 14:05, which
  // leaves 20. Across midnight the difference is negative and a day is added: 00:10 less 23:50 is
  // 10 - 1430 = -1420, plus 1440 makes 20 minutes, and 45 - 20 leaves 25.
  struct Case {
    const char* name;
    int hour, minute;  // the clock when the door starts
    const char* allowed;
    const char* logon;
    int minutesLeft;
  } cases[] = {
      {"same hour", 14, 30, "60 45", "14:05", 20},
      {"logon this minute", 14, 5, "45 60", "14:05", 45},
      {"logon before midnight, door after it", 0, 10, "60 45", "23:50", 25},
      {"logon at 23:59, door at 00:00", 0, 0, "30 30", "23:59", 29},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DropFileRig rig;
    // Set before the read, because ReadDropFile hands the clock's current time to the decoder.
    rig.clock.Set(platform::LocalTime{1993, 12, 22, c.hour, c.minute, 0, 0});
    rig.Write("GTUSER.BBS", std::string("5 JOHN SMITH X 2400 ANSI 12-21-93 ") + c.allowed + " " +
                                c.logon + "\r\n");
    rig.UseDropFile("GTUSER.BBS");
    ReadDropFile(rig.ctx);
    EXPECT_EQ(rig.session.minutesLeft, c.minutesLeft);
  }
}

TEST(ReadGtUser, MakesALocalSessionOfALocalSpeedAndEmptyFieldsOfTooFewBlanks) {
  DropFileRig rig;
  rig.Write("GTUSER.BBS", "5 JOHN SMITH X LOCAL ANSI 12-21-93 60 60 14:05\r\n");
  rig.UseDropFile("GTUSER.BBS");
  ReadDropFile(rig.ctx);
  // The word LOCAL in the speed field is enough to make the session local, and the DTE speed is
  // then left empty.
  ExpectFields(rig.session, {{"connectSpeed", "LOCAL"}, {"localMode", "1"}, {"dteSpeed", ""}});

  // A name counts only when a blank follows it. "5 JOHN" ends before such a blank and gives no
  // first name, while "5 JOHN SMITH X" gives both names and leaves the later fields empty. A line
  // without blanks, one of blanks alone and an empty file all read without ending the program.
  struct Case {
    const char* line;
    const char* firstName;
    const char* lastName;
  } cases[] = {{"5 JOHN", "", ""},
               {"5JOHNSMITH", "", ""},
               {"5 JOHN SMITH X", "JOHN", "SMITH"},
               {"     ", "", ""},
               {"", "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    DropFileRig few;
    few.Write("GTUSER.BBS", c.line);
    few.UseDropFile("GTUSER.BBS");
    ASSERT_EQ(few.ExitCodeOf([&] { ReadDropFile(few.ctx); }), -1);
    ExpectFields(few.session, {{"firstName", c.firstName},
                               {"lastName", c.lastName},
                               {"connectSpeed", ""},
                               {"lastDateOn", ""},
                               {"colorMode", "0"}});
  }
}

// Every reader, on every damaged form of its fixture: the file cut short at
// every byte, empty, with a 100,000-character line, NUL and high bytes, and
// numbers beyond 16 and 32 bits. It must read without a crash and keep its numbers in range.
TEST(ReadDropFile, ReadsDamagedFilesWithoutCrashing) {
  // The expected fields stay empty here: what a damaged file decodes to is not compared, only that
  // the reader returns and the limits at the end hold.
  const FormatCase formats[] = {
      {"DOOR.SYS", "door52_crlf.sys", "DOOR.SYS", {}},
      {"CALLINFO.BBS", "callinfo_crlf.bbs", "CALLINFO.BBS", {}},
      {"DORINFO1.DEF", "dorinfo1_crlf.def", "DORINFO1.DEF", {}},
      {"SFDOORS.DAT", "sfdoors_crlf.dat", "SFDOORS.DAT", {}},
      {"GTUSER.BBS", "gtuser.bbs", "GTUSER.BBS", {}},
      {"TRIBBS.SYS", "tribbs_lf.sys", "TRIBBS.SYS", {}},
      {"USERINFO.DAT", "userinfo_lf.dat", "USERINFO.DAT", {}},
  };
  for (const auto& f : formats) {
    const std::string whole = Fixture(f.fixture);
    std::vector<std::pair<std::string, std::string>> inputs;
    // Starts at 0, which is the empty file, and stops one byte short of the whole fixture.
    for (size_t cut = 0; cut < whole.size(); ++cut)
      inputs.emplace_back("cut at " + std::to_string(cut), whole.substr(0, cut));
    std::string longLines;
    // Sixty lines are more than the 52 of a full DOOR.SYS, so the fields of that format all get a
    // damaged value.
    for (int i = 0; i < 60; ++i)
      longLines += std::string(100000, static_cast<char>('0' + i % 10)) + "\r\n";
    inputs.emplace_back("100,000-character lines", longLines);
    std::string odd;
    // The length 7 is given because the text begins with a NUL; without it the string would end
    // there and be empty.
    for (int i = 0; i < 60; ++i) odd += std::string("\0\x81\xFE\xFF 7\0", 7) + "\n";
    inputs.emplace_back("NUL and high bytes", odd);
    std::string big;
    // The two numbers alternate, with -70000 on the odd lines of the file and twenty nines on the
    // even ones. The first is below the 16-bit range, the second beyond even 64 bits.
    for (int i = 0; i < 60; ++i)
      big += (i % 2 ? "99999999999999999999" : "-70000") + std::string("\r\n");
    inputs.emplace_back("numbers beyond 16 and 32 bits", big);
    for (const auto& [what, bytes] : inputs) {
      SCOPED_TRACE(std::string(f.name) + ", " + what);
      DropFileRig rig;
      // Gives USERINFO.DAT its sound base file. When DOOR.SYS itself is under test, the next write
      // puts the damaged bytes over it, so the order matters.
      rig.Write("DOOR.SYS", Fixture("door52_crlf.sys"));
      rig.Write(f.dropFile, bytes);
      rig.UseDropFile(f.dropFile);
      ASSERT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), -1);
      rig.FinishStartUp();
      EXPECT_GE(rig.session.timeLeft, 0);
      // A port must be 0 or from 1 to 15 unless the session is local. Records of SFDOORS.DAT and
      // TRIBBS.SYS are let through with any port, so this check sets no limit for those two
      // formats.
      EXPECT_TRUE(rig.session.comPort == 0 || rig.session.localMode ||
                  (rig.session.comPort >= 1 && rig.session.comPort <= 15) ||
                  rig.session.dropFileType == record::DropFileType::kSfDoors ||
                  rig.session.dropFileType == record::DropFileType::kTriBbs);
    }
  }
}

TEST(ReadDoorSys, KeepsNumbersThatOverflowAtTheEndsOfTheirRange) {
  DropFileRig rig;
  std::string bytes;
  for (int i = 1; i <= 52; ++i) {
    bytes += (i == 15   ? "99999999999"
              : i == 19 ? "70000"
              : i == 26 ? "-40000"
              : i == 28 ? "-99999999999"
                        : "1");
    bytes += "\r\n";
  }
  rig.Write("DOOR.SYS", bytes);
  rig.UseDropFile("DOOR.SYS");
  ReadDropFile(rig.ctx);
  ExpectFields(rig.session, {{"securityLevel", "2147483647"},
                             {"minutesLeft", "32767"},
                             {"userRecordNumber", "-40000"},
                             {"uploads", "-2147483648"}});
}

}  // namespace
}  // namespace dalwick::session

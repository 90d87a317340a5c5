// Tests for the PCBoard readers: PCBOARD.SYS, USERS.SYS, PCBOARD.DAT and the
// users file, as PCBoard writes them, cut short, and pointing past the users file.
#include <gtest/gtest.h>

#include <fstream>

#include "dropfile/pcboard_records.h"
#include "dropfile/record_fields_rig.h"
#include "session/drop_file_io.h"
#include "session/drop_file_test_rig.h"

namespace dalwick::session {
namespace {

using namespace dropfile;

using testing::DropFileRig;
using testing::ExpectFields;
using testing::Fixture;

// The files of one PCBoard node: PCBOARD.SYS, PCBOARD.DAT naming USERS.PCB,
// and the users file with the caller in record 2.
void WritePcboardNode(DropFileRig& rig) {
  // PCBOARD.SYS gives the record number and PCBOARD.DAT the users file's name, so a read needs all
  // three files. A test that wants another version of one writes it again after this call.
  rig.Write("PCBOARD.SYS", Fixture("pcboard.sys"));
  rig.Write("PCBOARD.DAT", Fixture("pcboard.dat"));
  rig.Write("USERS.PCB", Fixture("users.pcb"));
}

// PCBOARD.SYS with some bytes changed.
std::string PcbSysWith(std::size_t offset, std::string_view bytes) {
  // The new bytes replace the same number of old ones, so the file keeps its length and every
  // later field its offset.
  std::string sys = Fixture("pcboard.sys");
  sys.replace(offset, bytes.size(), bytes);
  return sys;
}

// Returns -1 when the reader came back, else the exit code it ended the program with. The session
// stays in the rig, so a test can look at what was filled in before an early end.
int Read(DropFileRig& rig, const char* dropFile) {
  rig.UseDropFile(dropFile);
  return rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); });
}

TEST(ReadPcboardSys, FillsTheSessionFromPcboardSysAndTheUsersFile) {
  DropFileRig rig;
  WritePcboardNode(rig);
  ASSERT_EQ(Read(rig, "PCBOARD.SYS"), -1);
  // Two values are derived: loginMinute is 14 * 60 + 5 = 845 for the login time 14:05, and
  // lastDateOn is turned round from year-first digits into 12-21-93.
  ExpectFields(rig.session, {{"dropFileType", "1"},
                             {"screenDisplay", "1"},
                             {"printerOn", "0"},
                             {"pageBell", "1"},
                             {"callerAlarm", "0"},
                             {"sysopNextFlag", ""},
                             {"errorCorrected", "1"},
                             {"graphicsModeText", "Y"},
                             {"colorMode", "1"},
                             {"nodeChatStatus", " "},
                             {"dteSpeed", "38400"},
                             {"connectSpeed", "19200"},
                             {"userRecordNumber", "2"},
                             {"firstName", "JOHN"},
                             {"password", "SECRET"},
                             {"loginMinute", "845"},
                             {"minutesUsed", "25"},
                             {"loginTime", "14:05"},
                             {"timeAllowed", "90"},
                             {"downloadBytesAllowed", "20480"},
                             {"conferenceExited", "0"},
                             {"languageExtension", "    "},
                             {"userName", "JOHN SMITH"},
                             {"minutesLeft", "60"},
                             {"nodeNumber", "3"},
                             {"comPort", "2"},
                             {"pcbDatPath", rig.Path("PCBOARD.DAT")},
                             {"usersFilePath", "USERS.PCB"},
                             {"recordLocking", "1"},
                             {"city", "SPRINGFIELD"},
                             {"dataPhone", "217-555-9876"},
                             {"homePhone", "217-555-1234"},
                             {"lastDateOn", "12-21-93"},
                             {"expertMode", "N"},
                             {"defaultProtocol", "Z"},
                             {"lastNewFilesScanDate", "931220"},
                             {"securityLevel", "110"},
                             {"timesOn", "42"},
                             {"pageLength", "24"},
                             {"uploads", "5"},
                             {"downloads", "12"},
                             {"comment", "A comment                     "},
                             {"elapsedTimeOn", "15"},
                             {"expirationDate", "941231"}});
  EXPECT_EQ(rig.session.kept.pcbSysRecord, Fixture("pcboard.sys"));
  // Users-file records are 400 bytes long and counted from 1, so record 2 starts at byte 400. Both
  // records are kept as raw bytes, including those that no session field holds.
  EXPECT_EQ(rig.session.kept.pcbUserRecord, Fixture("users.pcb").substr(400, 400));
}

// Each case changes one field of an otherwise good PCBOARD.SYS and names just the session values
// that depend on it. The binary fields show their signs: byte FF as a node number is 255, while FE
// FF as minutes left is a signed word, low byte first, and gives -2.
TEST(ReadPcboardSys, ConvertsTheFieldsAsPcboardMeansThem) {
  struct Case {
    const char* name;
    std::size_t offset;
    std::string bytes;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"Local as connect speed", 18, "Local", {{"connectSpeed", "LOCAL"}}},
      {"graphics byte 7", 11, "7", {{"graphicsModeText", "N"}, {"colorMode", "0"}}},
      {"port digit blank", 125, " ", {{"comPort", "0"}}},
      {"port digit 9", 125, "9", {{"comPort", "9"}}},
      {"sysop next X", 8, "X", {{"sysopNextFlag", "X"}}},
      {"switches off as 0 without blank", 0, "0 ", {{"screenDisplay", "0"}}},
      {"node 255", 111, "\xFF", {{"nodeNumber", "255"}}},
      {"minutes left negative", 109, "\xFE\xFF", {{"minutesLeft", "-2"}}},
  };
  // A new rig for each case keeps values from one read out of the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DropFileRig rig;
    WritePcboardNode(rig);
    rig.Write("PCBOARD.SYS", PcbSysWith(c.offset, c.bytes));
    ASSERT_EQ(Read(rig, "PCBOARD.SYS"), -1);
    ExpectFields(rig.session, c.expected);
  }
}

TEST(ReadPcboardSys, UsersFileDateIsMovedNotChecked) {
  DropFileRig rig;
  WritePcboardNode(rig);
  std::string users = Fixture("users.pcb");
  // Offset 87 within record 2 holds the date as six digits, year first. 941231 has to come out as
  // 12-31-94: the reader only reorders the digits and accepts a date later than the fixture's own.
  users.replace(400 + 87, 6, "941231");
  rig.Write("USERS.PCB", users);
  ASSERT_EQ(Read(rig, "PCBOARD.SYS"), -1);
  EXPECT_EQ(rig.session.lastDateOn, "12-31-94");
}

TEST(ReadPcboardSys, EndsAtOnceWhenTheConnectSpeedIsBlank) {
  DropFileRig rig;
  WritePcboardNode(rig);
  rig.Write("PCBOARD.SYS", PcbSysWith(18, "     "));
  // Exit code 0 is a normal end, not an error. That is why the test also expects no error log and
  // an empty usersFilePath, which a reader that went on to PCBOARD.DAT would have filled.
  EXPECT_EQ(Read(rig, "PCBOARD.SYS"), 0);
  EXPECT_EQ(rig.session.usersFilePath, "") << "nothing read after PCBOARD.SYS";
  EXPECT_FALSE(std::filesystem::exists(rig.Path("TOLVANE.ERR")));
}

TEST(ReadPcbDat, TakesThePathFromPcbdatBeforeTheOneBesideTheDropFile) {
  DropFileRig rig;
  WritePcboardNode(rig);
  std::filesystem::create_directory(rig.Path("other"));
  std::string dat = Fixture("pcboard.dat");
  // Both replacements keep the length. The other users file name and the other locking value prove
  // that the contents came from this PCBOARD.DAT, not just its path.
  dat.replace(dat.find("USERS.PCB"), 9, "OTHER.PCB");
  dat.replace(dat.rfind("-1\r\nline 91"), 2, " 0");
  rig.Write("other/PCBOARD.DAT", dat);
  rig.Write("OTHER.PCB", Fixture("users.pcb"));
  rig.env.Set("PCBDAT", rig.Path("other/PCBOARD.DAT"));
  ASSERT_EQ(Read(rig, "PCBOARD.SYS"), -1);
  ExpectFields(rig.session, {{"pcbDatPath", rig.Path("other/PCBOARD.DAT")},
                             {"usersFilePath", "OTHER.PCB"},
                             {"recordLocking", "0"}});
  rig.env.Set("PCBDAT", "");
  // This rig has its own environment, in which PCBDAT was not set, so the reader falls back to the
  // PCBOARD.DAT in the drop file's folder.
  DropFileRig beside;
  WritePcboardNode(beside);
  ASSERT_EQ(Read(beside, "PCBOARD.SYS"), -1);
  EXPECT_EQ(beside.session.pcbDatPath, beside.Path("PCBOARD.DAT"));
}

TEST(ReadPcbDat, OpensTheUsersFileWithoutTheBlanksAfterItsName) {
  DropFileRig rig;
  WritePcboardNode(rig);
  std::string dat = Fixture("pcboard.dat");
  dat.replace(dat.find("USERS.PCB"), 9, "users.pcb   ");
  rig.Write("PCBOARD.DAT", dat);
  ASSERT_EQ(Read(rig, "PCBOARD.SYS"), -1);
  // The session keeps the name as PCBOARD.DAT has it, blanks included; they are dropped just for
  // opening the file. The city comes from the users file, so it shows that the lower-case name
  // still found USERS.PCB.
  EXPECT_EQ(rig.session.usersFilePath, "users.pcb   ");
  EXPECT_EQ(rig.session.city, "SPRINGFIELD");
}

TEST(ReadPcbDat, ReportsAFileShorterThanNinetyLinesAsInputPastEnd) {
  for (int lines : {0, 28, 29, 89}) {
    SCOPED_TRACE(lines);
    DropFileRig rig;
    WritePcboardNode(rig);
    const std::string dat = Fixture("pcboard.dat");
    std::size_t cut = 0;
    // Each step moves cut past one more CR LF, so cut ends as the length of the first `lines`
    // whole lines. With 0 the file is empty, and with 89 it lacks just the last line the reader
    // needs.
    for (int i = 0; i < lines; ++i) cut = dat.find("\r\n", cut) + 2;
    rig.Write("PCBOARD.DAT", dat.substr(0, cut));
    EXPECT_EQ(Read(rig, "PCBOARD.SYS"), 1);
    EXPECT_NE(rig.ErrorLog().find("ERROR #  62 "), std::string::npos) << rig.ErrorLog();
  }
}

// The record number at offset 23 is unsigned: record 40000 of a users file
// of 40000 records is the caller's, not a bad record number.
TEST(ReadPcboardSys, OpensAUsersFileRecordAbove32767) {
  DropFileRig rig;
  WritePcboardNode(rig);
  // The word is stored low byte first: 40 9C is 0x9C40 = 40000. Read as a signed 16-bit number it
  // would be -25536.
  rig.Write("PCBOARD.SYS", PcbSysWith(23, "\x40\x9C"));  // 40000
  const std::string caller = Fixture("users.pcb").substr(400, 400);
  {
    // The inner block closes the stream, so the record is on disk before the reader opens the
    // file.
    std::ofstream users(rig.Path("USERS.PCB"), std::ios::binary);
    // Record 40000 starts at 39999 * 400 = 15,999,600, and with its 400 bytes the file is
    // 16,000,000 long.
    users.seekp(39999L * 400);  // the records before it as a hole in the file
    users << caller;
  }
  ASSERT_EQ(Read(rig, "PCBOARD.SYS"), -1) << rig.ErrorLog();
  ExpectFields(rig.session, {{"userRecordNumber", "40000"}, {"securityLevel", "110"}});
  rig.FinishStartUp();
  rig.session.securityLevel = 111;
  ASSERT_EQ(rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); }), -1);
  const std::string users = rig.Read("USERS.PCB");
  ASSERT_EQ(users.size(), 40000u * 400);
  // The security level is one byte at offset 107 of the record. Finding 111 there, with the size
  // unchanged, shows that the write-back used the same unsigned record number as the read and did
  // not append a record.
  EXPECT_EQ(static_cast<unsigned char>(users[39999 * 400 + 107]), 111);
}

TEST(ReadPcboardSys, HandlesARecordNumberOfZeroAndOnePastTheUsersFile) {
  DropFileRig zero;
  WritePcboardNode(zero);
  // The length is given because a plain literal would end at its first zero byte and change
  // nothing.
  zero.Write("PCBOARD.SYS", PcbSysWith(23, std::string("\0\0", 2)));
  EXPECT_EQ(Read(zero, "PCBOARD.SYS"), 1);
  EXPECT_NE(zero.ErrorLog().find("ERROR #  63 "), std::string::npos) << "Bad record number";

  // Past the end: the caller's users-file values stay empty, and the users
  // file is left exactly as it was (no record is made up at the end).
  DropFileRig past;
  WritePcboardNode(past);
  // The view made from this literal ends at the zero byte, so just the low byte is replaced. The
  // high byte is already 0 in the fixture, whose record number is 2, so the result is record 9.
  past.Write("PCBOARD.SYS", PcbSysWith(23, "\x09\x00"));
  ASSERT_EQ(Read(past, "PCBOARD.SYS"), -1);
  // The user name is still there because it comes from PCBOARD.SYS; city and security level have
  // no source but the users file.
  ExpectFields(past.session, {{"city", ""}, {"securityLevel", "0"}, {"userName", "JOHN SMITH"}});
  past.FinishStartUp();
  ASSERT_EQ(past.ExitCodeOf([&] { WriteBackDropFile(past.ctx); }), -1);
  EXPECT_EQ(past.Read("USERS.PCB"), Fixture("users.pcb"));
}

// The alias lies behind the first 258 bytes. A 1500 file that stops there is read in the shorter
// form with an empty alias, so the length counts as well as the version word.
TEST(ReadUsersSys, ReadsTheRecordFormTheVersionWordNames) {
  struct Case {
    const char* fixture;
    std::size_t keptSize;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"users1499.sys", 258, {{"usersSysVersion", "1499"}, {"alias", ""}}},
      {"users1500.sys", 285, {{"usersSysVersion", "1500"}, {"alias", "JOHNNY"}}},
      {"users1500_short.sys", 258, {{"usersSysVersion", "1500"}, {"alias", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    DropFileRig rig;
    WritePcboardNode(rig);
    rig.Write("USERS.SYS", Fixture(c.fixture));
    ASSERT_EQ(Read(rig, "USERS.SYS"), -1);
    ExpectFields(rig.session, c.expected);
    // These values are the same for all three forms. lastTimeOn keeps the zero byte after its five
    // characters, hence the explicit length 6. minutesUsed and languageExtension stay at 0 and
    // empty, although reading PCBOARD.SYS as the drop file gives 25 and four blanks.
    ExpectFields(rig.session, {{"dropFileType", "2"},
                               {"userName", "JOHN SMITH"},
                               {"city", "SPRINGFIELD"},
                               {"password", "SECRET"},
                               {"dataPhone", "217-555-9876"},
                               {"homePhone", "217-555-1234"},
                               {"lastTimeOn", std::string("14:05\0", 6)},
                               {"expertMode", "Y"},
                               {"defaultProtocol", "Z"},
                               {"securityLevel", "110"},
                               {"timesOn", "42"},
                               {"pageLength", "24"},
                               {"uploads", "5"},
                               {"downloads", "12"},
                               {"dailyDownloadBytes", "123456"},
                               {"comment", "A comment"},
                               {"elapsedTimeOn", "15"},
                               {"expiredSecurityLevel", "10"},
                               {"lastConference", "2"},
                               {"totalDownloadBytes", "7000000"},
                               {"totalUploadBytes", "3000000"},
                               {"deleteFlag", "0"},
                               {"messagesRead", "77"},
                               {"messagesLeft", "9"},
                               // from PCBOARD.SYS, PCBOARD.DAT and the users file
                               {"connectSpeed", "19200"},
                               {"comPort", "2"},
                               {"minutesLeft", "60"},
                               {"minutesUsed", "0"},
                               {"languageExtension", ""},
                               {"recordLocking", "1"},
                               {"lastNewFilesScanDate", "931220"},
                               {"expirationDate", "941231"},
                               {"lastDateOn", "12-21-93"},
                               {"pcbDatPath", rig.Path("PCBOARD.DAT")}});
    // The kept record has the size of the form that was read, 258 or 285 bytes, which tells the
    // write-back how much of the file is the door's to replace.
    EXPECT_EQ(rig.session.kept.usersSysRecord.size(), c.keptSize);
  }
}

TEST(ReadUsersSys, AliasFlagZeroMeansNoAlias) {
  DropFileRig rig;
  WritePcboardNode(rig);
  std::string users = Fixture("users1500.sys");
  // Offset 258 is the first byte after the short form. It holds a flag as a character, and '0'
  // hides the alias JOHNNY that is still in the bytes behind it.
  users[258] = '0';
  rig.Write("USERS.SYS", users);
  ASSERT_EQ(Read(rig, "USERS.SYS"), -1);
  EXPECT_EQ(rig.session.alias, "");
}

TEST(ReadUsersSys, EndsWithoutWriteBackWhenPcboardSysIsMissingOrShort) {
  // -1 stands for a file that isn't there; the other values are the number of bytes left of it.
  for (int size : {-1, 0, 127}) {
    SCOPED_TRACE(size);
    DropFileRig rig;
    WritePcboardNode(rig);
    rig.Write("USERS.SYS", Fixture("users1499.sys"));
    if (size < 0)
      std::filesystem::remove(rig.Path("PCBOARD.SYS"));
    else
      rig.Write("PCBOARD.SYS", Fixture("pcboard.sys").substr(0, static_cast<std::size_t>(size)));
    EXPECT_EQ(Read(rig, "USERS.SYS"), 1);
    std::string shown;
    // All 25 rows are joined, so the test doesn't depend on the row where the message appears.
    for (int row = 1; row <= 25; ++row) shown += rig.screen.RowText(row);
    EXPECT_NE(shown.find("Error reading PCBOARD.SYS"), std::string::npos);
    EXPECT_GE(rig.screen.BellCount(), 1);
    // The wait runs on the fake clock, so the three seconds are counted without slowing the suite.
    EXPECT_GE(rig.clock.slept, std::chrono::seconds(3));
    EXPECT_EQ(rig.line.received, "");
  }
}

TEST(ReadUsersSys, TreatsAnEmptyUsersSysLikeAMissingDropFile) {
  DropFileRig rig;
  WritePcboardNode(rig);
  rig.Write("USERS.SYS", "");
  EXPECT_EQ(Read(rig, "USERS.SYS"), 1);
  // An empty USERS.SYS goes to the error handler as error 62, and the test fixes the reported line
  // number too. This differs from a bad PCBOARD.SYS beside it, which shows a message on the
  // screen.
  EXPECT_NE(rig.ErrorLog().find("ERROR #  62  in Line 60 "), std::string::npos) << rig.ErrorLog();
}

// Every PCBoard file cut at every length: the reader either reads it (and the
// write-back then keeps every file at the length it had) or ends with a clear
// error; it never crashes and never writes past what it read.
TEST(ReadPcboardSys, AcceptsEveryTruncationOfEveryFile) {
  struct Case {
    const char* name;
    const char* dropFile;
    const char* file;
    const char* fixture;
    std::size_t keep;  // bytes of the fixture before the cut may start (the users file: record 1)
  } cases[] = {
      {"PCBOARD.SYS", "PCBOARD.SYS", "PCBOARD.SYS", "pcboard.sys", 0},
      {"users file", "PCBOARD.SYS", "USERS.PCB", "users.pcb", 400},
      {"USERS.SYS 1499", "USERS.SYS", "USERS.SYS", "users1499.sys", 0},
      {"USERS.SYS 1500", "USERS.SYS", "USERS.SYS", "users1500.sys", 0},
      {"PCBOARD.SYS beside USERS.SYS", "USERS.SYS", "PCBOARD.SYS", "pcboard.sys", 0},
  };
  for (const auto& c : cases) {
    const std::string whole = Fixture(c.fixture);
    // The cut stays below the full length, so every run has a file that is really shortened, and
    // at most 400 lengths are tried. For the users file they run from 400 up: record 1 stays whole
    // and the cut falls in the caller's record 2.
    for (std::size_t cut = c.keep; cut < std::min(whole.size(), c.keep + 400); ++cut) {
      SCOPED_TRACE(std::string(c.name) + " cut at " + std::to_string(cut));
      DropFileRig rig;
      WritePcboardNode(rig);
      rig.Write("USERS.SYS", Fixture("users1500.sys"));
      // This write has to come last: it replaces whichever of the good files the case is about,
      // including the USERS.SYS written just above.
      rig.Write(c.file, whole.substr(0, cut));
      const int exit = Read(rig, c.dropFile);
      if (exit != -1) {
        // 0 is the quiet end, as with a blank connect speed, and 1 an end with an error. Neither
        // leaves a session to write back, so the loop goes on with the next cut.
        EXPECT_TRUE(exit == 0 || exit == 1);
        continue;
      }
      rig.FinishStartUp();
      ASSERT_EQ(rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); }), -1);
      // The size must equal the cut exactly: a write-back that filled the record up to its full
      // length would fail here, and so would one that shortened the file.
      EXPECT_EQ(rig.Read(c.file).size(), cut) << "written back longer than read";
    }
  }
}

}  // namespace
}  // namespace dalwick::session

// Tests for the PCBoard write-back: the records come back as read except the
// session's fields, in place, at the length they were read.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dropfile/dropfile_text.h"
#include "dropfile/pcboard_records.h"
#include "session/drop_file_io.h"
#include "session/drop_file_test_rig.h"

namespace dalwick::session {
namespace {

using namespace dropfile;

using testing::ChangeLevelTimeAndToggles;
using testing::DropFileRig;
using testing::Fixture;

void WritePcboardNode(DropFileRig& rig) {
  rig.Write("PCBOARD.SYS", Fixture("pcboard.sys"));
  rig.Write("PCBOARD.DAT", Fixture("pcboard.dat"));
  rig.Write("USERS.PCB", Fixture("users.pcb"));
  rig.Write("USERS.SYS", Fixture("users1500.sys"));
}

void ReadAndWriteBack(DropFileRig& rig, const char* dropFile,
                      const std::function<void(DropFileRig&)>& session = {}) {
  rig.UseDropFile(dropFile);
  ASSERT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), -1);
  rig.FinishStartUp();
  if (session) session(rig);
  ASSERT_EQ(rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); }), -1);
}

// The offsets at which two byte strings of the same length differ.
std::set<std::size_t> Differences(const std::string& a, const std::string& b) {
  EXPECT_EQ(a.size(), b.size());
  std::set<std::size_t> at;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) at.insert(i);
  }
  return at;
}

std::set<std::size_t> Range(std::size_t from, std::size_t count) {
  std::set<std::size_t> at;
  for (std::size_t i = 0; i < count; ++i) at.insert(from + i);
  return at;
}

std::set<std::size_t> Union(std::initializer_list<std::set<std::size_t>> sets) {
  std::set<std::size_t> all;
  for (const auto& s : sets) all.insert(s.begin(), s.end());
  return all;
}

TEST(WritePcboardSys, ReturnsBothFilesByteForByteWhenNothingChanged) {
  DropFileRig rig;
  WritePcboardNode(rig);
  ReadAndWriteBack(rig, "PCBOARD.SYS");
  EXPECT_EQ(rig.Read("PCBOARD.SYS"), Fixture("pcboard.sys"));
  EXPECT_EQ(rig.Read("USERS.PCB"), Fixture("users.pcb"));
}

TEST(WritePcboardSys, KeepsTheBytesOfFieldsItReadButDidNotChange) {
  // Forms the door would not write itself: a city with a leading blank, NUL
  // padding, a graphics byte of 7, a switch written "0 ".
  DropFileRig rig;
  WritePcboardNode(rig);
  std::string users = Fixture("users.pcb");
  users.replace(400 + 25, 24, std::string(" SPRINGFIELD") + std::string(12, '\0'));
  rig.Write("USERS.PCB", users);
  std::string sys = Fixture("pcboard.sys");
  sys[11] = '7';
  sys.replace(2, 2, "0 ");
  rig.Write("PCBOARD.SYS", sys);
  ReadAndWriteBack(rig, "PCBOARD.SYS");
  EXPECT_EQ(rig.Read("USERS.PCB"), users);
  EXPECT_EQ(rig.Read("PCBOARD.SYS"), sys);
}

TEST(WritePcboardSys, ChangesOnlyTheBytesOfTheChangedValues) {
  DropFileRig rig;
  WritePcboardNode(rig);
  ReadAndWriteBack(rig, "PCBOARD.SYS", ChangeLevelTimeAndToggles);
  // The four switches, minutes used (54) and time left (109).
  EXPECT_EQ(Differences(rig.Read("PCBOARD.SYS"), Fixture("pcboard.sys")),
            Union({Range(0, 2), Range(2, 2), Range(4, 2), Range(6, 2), {54}, {109}}));
  const std::string sys = rig.Read("PCBOARD.SYS");
  EXPECT_EQ(sys.substr(0, 8), " 0-1 0-1");
  std::string kept = sys;
  BinaryRecord record(kept);
  EXPECT_EQ(record.Int16(54), 32);
  EXPECT_EQ(record.Int16(109), 43);
  // The security level byte of the caller's record; the other records untouched.
  EXPECT_EQ(Differences(rig.Read("USERS.PCB"), Fixture("users.pcb")),
            std::set<std::size_t>{400 + 107});
  EXPECT_EQ(static_cast<unsigned char>(rig.Read("USERS.PCB")[400 + 107]), 111);
}

TEST(WritePcboardSys, WritesTheFieldsInPcboardsForms) {
  DropFileRig rig;
  WritePcboardNode(rig);
  ReadAndWriteBack(rig, "PCBOARD.SYS", [](DropFileRig& r) {
    record::CallerSession& s = r.session;
    s.securityLevel = 300;  // one byte wide: the low byte, 44
    s.pageLength = 256 + 25;
    s.uploads = 70000;     // an int16 field: the low 16 bits, 4464
    s.downloads = -70000;  // 0xFFFEEE90: the low 16 bits, -4464
    s.timeLeft = static_cast<std::int16_t>(-1);
    s.downloadBytesAllowed = 30 * 1024 + 1000;
    s.city = "A CITY WHOSE NAME IS FAR TOO LONG FOR THE FIELD";
    s.lastDateOn = "01-02-95";
    s.languageExtension = " SP ";
    s.sysopNextFlag.clear();
    s.graphicsModeText = "N";
  });
  std::string sys = rig.Read("PCBOARD.SYS");
  BinaryRecord pcb(sys);
  EXPECT_EQ(pcb.Int16(109), -1);
  EXPECT_EQ(pcb.Int16(63), 30);
  EXPECT_EQ(pcb.Text(80, 4), "SP  ");
  EXPECT_EQ(pcb.Text(8, 1), " ");
  EXPECT_EQ(pcb.Text(11, 1), "N");
  std::string users = rig.Read("USERS.PCB");
  EXPECT_EQ(users.size(), 1200u);
  std::string caller = users.substr(400, 400);
  BinaryRecord user(caller);
  EXPECT_EQ(user.Byte(107), 44);
  EXPECT_EQ(user.Byte(110), 25);
  EXPECT_EQ(user.Int16(111), 4464);
  EXPECT_EQ(user.Int16(113), -4464);
  EXPECT_EQ(user.Text(25, 24), "A CITY WHOSE NAME IS FAR");
  EXPECT_EQ(user.Text(87, 6), "950102");
  EXPECT_EQ(users.substr(0, 400), Fixture("users.pcb").substr(0, 400));
  EXPECT_EQ(users.substr(800), Fixture("users.pcb").substr(800));
}

TEST(WriteUsersSys, ChangesTheUpdateByteAndTheTimeAndFillsTheUsersFileFromUsersSys) {
  struct Case {
    const char* fixture;
  } cases[] = {{"users1499.sys"}, {"users1500.sys"}, {"users1500_short.sys"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    DropFileRig rig;
    WritePcboardNode(rig);
    rig.Write("USERS.SYS", Fixture(c.fixture));
    ReadAndWriteBack(rig, "USERS.SYS");
    const std::string back = rig.Read("USERS.SYS");
    EXPECT_EQ(back.size(), Fixture(c.fixture).size()) << "written at the length read";
    // 39: the update byte; 134: the clock time "14:30" over "14:05", its NUL kept.
    EXPECT_EQ(Differences(back, Fixture(c.fixture)), Union({{39}, {137, 138}}));
    EXPECT_EQ(back.substr(134, 6), std::string("14:30\0", 6));
    EXPECT_EQ(rig.Read("PCBOARD.SYS"), Fixture("pcboard.sys"));
    // The caller's users-file record takes the expert mode USERS.SYS holds ("Y").
    EXPECT_EQ(Differences(rig.Read("USERS.PCB"), Fixture("users.pcb")),
              std::set<std::size_t>{400 + 98});
  }
}

// USERS.SYS pads its texts with NULs, phones included; the users file pads
// with blanks, and no NUL of USERS.SYS may end up in it.
TEST(WriteUsersSys, PutsNoNulOfAUsersSysPhoneIntoTheUsersFile) {
  DropFileRig rig;
  WritePcboardNode(rig);
  std::string users = Fixture("users1500.sys");
  users.replace(104, 14, std::string("217-555-9876\0\0", 14));
  users.replace(118, 14, std::string("217-555-1234\0\0", 14));
  rig.Write("USERS.SYS", users);
  ReadAndWriteBack(rig, "USERS.SYS");
  EXPECT_EQ(rig.session.dataPhone, "217-555-9876");
  EXPECT_EQ(rig.session.homePhone, "217-555-1234");
  EXPECT_EQ(Differences(rig.Read("USERS.PCB"), Fixture("users.pcb")),
            std::set<std::size_t>{400 + 98});
}

TEST(WriteUsersSys, ChangesOnlyTheBytesOfTheChangedValues) {
  DropFileRig rig;
  WritePcboardNode(rig);
  ReadAndWriteBack(rig, "USERS.SYS", ChangeLevelTimeAndToggles);
  // Level (145), minutes used today (220: sysopTimeAdjust + elapsedTimeOn), and the time (134).
  EXPECT_EQ(Differences(rig.Read("USERS.SYS"), Fixture("users1500.sys")),
            Union({{39}, {137, 138}, {145}, {220}}));
  std::string users = rig.Read("USERS.SYS");
  BinaryRecord u(users);
  EXPECT_EQ(u.Int16(145), 111);
  EXPECT_EQ(u.Int16(220), 25);
  EXPECT_EQ(users.substr(134, 6), std::string("14:37\0", 6));
  // PCBOARD.SYS: switches, minutes used and time left; offset 80 left as read.
  EXPECT_EQ(Differences(rig.Read("PCBOARD.SYS"), Fixture("pcboard.sys")),
            Union({Range(0, 8), {54}, {109}}));
}

TEST(WriteUsersSys, WritesTheExpiryDayNumberAndTheAlias) {
  struct Case {
    const char* expiry;
    int dayNumber;
  } cases[] = {{"991231", 36524}, {"941231", 34698}, {"800101", 29221}, {"000101", 36526},
               {"251231", 46021}, {"      ", 0},     {"991399", 36258}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expiry);
    DropFileRig rig;
    WritePcboardNode(rig);
    ReadAndWriteBack(rig, "USERS.SYS", [&](DropFileRig& r) {
      r.session.expirationDate = c.expiry;
      r.session.alias = "NEW ALIAS";
      r.session.sysopTimeAdjust = -10;
    });
    std::string users = rig.Read("USERS.SYS");
    BinaryRecord u(users);
    EXPECT_EQ(static_cast<std::uint16_t>(u.Int16(222)), c.dayNumber);
    EXPECT_EQ(u.Text(259, 26), "NEW ALIAS                 ");
    EXPECT_EQ(u.Int16(220), 5) << "ten minutes given lower minutes used by 10";
  }
}

// The expiry day number goes back as the BBS wrote it while the date is
// unchanged: 46021 (12-31-2025) stayed 46021, not 9496 (the same day in 1925).
TEST(WriteUsersSys, KeepsAnUnchangedExpiryDayNumberAsRead) {
  DropFileRig rig;
  WritePcboardNode(rig);
  std::string users = Fixture("users1500.sys");
  BinaryRecord(users).SetInt16(222, 46021);
  rig.Write("USERS.SYS", users);
  std::string pcbUsers = Fixture("users.pcb");
  BinaryRecord(pcbUsers).SetText(400 + 185, 6, "251231");
  rig.Write("USERS.PCB", pcbUsers);
  ReadAndWriteBack(rig, "USERS.SYS");
  std::string back = rig.Read("USERS.SYS");
  EXPECT_EQ(BinaryRecord(back).UInt16(222), 46021);
  EXPECT_EQ(Differences(back, users), Union({{39}, {137, 138}}));
}

TEST(WriteUsersSys, KeepsTheAliasFieldOfAShortVersion1500RecordOut) {
  DropFileRig rig;
  WritePcboardNode(rig);
  rig.Write("USERS.SYS", Fixture("users1500_short.sys"));
  ReadAndWriteBack(rig, "USERS.SYS", [](DropFileRig& r) { r.session.alias = "NEW"; });
  EXPECT_EQ(rig.Read("USERS.SYS").size(), 258u);
}

// Two nodes ending their callers' sessions at the same moment, again and
// again, each writing back its PCBOARD.SYS and its caller's record of one
// shared users file: a record always holds one node's whole write, and the
// records nobody wrote stay as they were.
// The set is one write-back: a file of it that can no longer be written
// (here a FIFO put in its place during the visit) is the run-time error of
// that file, and none of the others is written, so the BBS never finds its
// files half the door's.
TEST(WriteUsersSys, AFileOfTheSetThatCannotBeWrittenLeavesTheWholeSetAsItWas) {
  for (const char* name : {"PCBOARD.SYS", "USERS.SYS", "USERS.PCB"}) {
    SCOPED_TRACE(name);
    DropFileRig rig;
    WritePcboardNode(rig);
    rig.UseDropFile("USERS.SYS");
    ASSERT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), -1);
    rig.FinishStartUp();
    ChangeLevelTimeAndToggles(rig);
    std::filesystem::remove(rig.Path(name));
    ASSERT_EQ(mkfifo(rig.Path(name).c_str(), 0600), 0);
    EXPECT_EQ(rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); }), 1);
    EXPECT_NE(rig.ErrorLog().find("ERROR #  54 "), std::string::npos) << rig.ErrorLog();
    const std::pair<const char*, const char*> files[] = {
        {"PCBOARD.SYS", "pcboard.sys"}, {"USERS.SYS", "users1500.sys"}, {"USERS.PCB", "users.pcb"}};
    for (const auto& [file, fixture] : files) {
      if (std::string(file) != name) {
        EXPECT_EQ(rig.Read(file), Fixture(fixture)) << file;
      }
    }
  }
}

// Where the set is written whole, PCBOARD.SYS and USERS.SYS go before the
// users record: the BBS takes the caller from those two files (USERS.SYS
// when its update byte is set) and writes the users record from them
// itself, so a write-back cut short after them still ends as the door
// left the caller, and no moment holds a users record the BBS's files
// contradict.
TEST(WriteUsersSys, WritesTheBbsFilesBeforeTheUsersRecord) {
  DropFileRig rig;
  WritePcboardNode(rig);
  rig.UseDropFile("USERS.SYS");
  ASSERT_EQ(rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }), -1);
  const DropFileCodec* codec = CodecForType(rig.session.dropFileType);
  ASSERT_NE(codec, nullptr);
  std::vector<std::string> order;
  for (const FileWrite& write : codec->encode(rig.session, rig.clock.Now())) {
    order.push_back(dropfile::testing::MemoryFiles::Key(write.path));
  }
  EXPECT_EQ(order, (std::vector<std::string>{"PCBOARD.SYS", "USERS.SYS", "USERS.PCB"}));
}

TEST(WritePcboardSys, TwoNodesWritingBackOneUsersFileNeverTearARecord) {
  struct Case {
    const char* name;
    int recordA, recordB;
  } cases[] = {{"different callers", 2, 3}, {"the same caller on two nodes", 2, 2}};
  constexpr int kRounds = 60;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DropFileRig shared;
    shared.Write("USERS.PCB", Fixture("users.pcb") + Fixture("users.pcb").substr(0, 400));
    const std::string usersPath = shared.Path("USERS.PCB");
    auto node = [&](char id, int record) {
      for (int round = 0; round < kRounds; ++round) {
        DropFileRig rig;
        // The rig's clock is a fake one, so a retry does not wait: retry often instead.
        rig.ctx.shareRetries = 10000000;
        std::string dat = Fixture("pcboard.dat");
        dat.replace(dat.find("USERS.PCB"), 9, usersPath);
        rig.Write("PCBOARD.DAT", dat);
        rig.Write("PCBOARD.SYS", Fixture("pcboard.sys"));
        std::string sys = rig.Read("PCBOARD.SYS");
        sys[23] = static_cast<char>(record);
        rig.Write("PCBOARD.SYS", sys);
        rig.UseDropFile("PCBOARD.SYS");
        if (rig.ExitCodeOf([&] { ReadDropFile(rig.ctx); }) != -1) _exit(2);
        rig.FinishStartUp();
        const std::string mark = std::string("NODE ") + id + " ROUND " + std::to_string(round);
        rig.session.city = mark;
        rig.session.comment = mark;
        if (rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); }) != -1) _exit(3);
      }
      _exit(0);
    };
    const pid_t a = fork();
    if (a == 0) node('A', c.recordA);
    const pid_t b = fork();
    if (b == 0) node('B', c.recordB);
    int statusA = 0, statusB = 0;
    waitpid(a, &statusA, 0);
    waitpid(b, &statusB, 0);
    EXPECT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0) << statusA;
    EXPECT_TRUE(WIFEXITED(statusB) && WEXITSTATUS(statusB) == 0) << statusB;

    const std::string users = shared.Read("USERS.PCB");
    ASSERT_EQ(users.size(), 1600u);
    const std::string original = Fixture("users.pcb") + Fixture("users.pcb").substr(0, 400);
    for (int record = 1; record <= 4; ++record) {
      SCOPED_TRACE(record);
      std::string bytes = users.substr(static_cast<std::size_t>(record - 1) * 400, 400);
      if (record != c.recordA && record != c.recordB) {
        EXPECT_EQ(bytes, original.substr(static_cast<std::size_t>(record - 1) * 400, 400));
        continue;
      }
      BinaryRecord user(bytes);
      const std::string city = user.Text(25, 24);
      EXPECT_EQ(city.substr(0, 5), "NODE ");
      EXPECT_EQ(user.Text(123, 24), city) << "the city of one write, the comment of another";
      EXPECT_EQ(city.find(" ROUND " + std::to_string(kRounds - 1)), 6u)
          << "the last write of a node";
      std::string expected = original.substr(static_cast<std::size_t>(record - 1) * 400, 400);
      BinaryRecord rest(expected);
      rest.SetText(25, 24, TrimBlanks(city));
      rest.SetText(123, 30, TrimBlanks(city));
      EXPECT_EQ(bytes, expected) << "bytes changed outside the written fields";
    }
  }
}

}  // namespace
}  // namespace dalwick::session

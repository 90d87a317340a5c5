// Whole visits for each of the ten drop-file formats: the BBS's fixture file
// read at start-up, a caller who finds the flag and declines, and the file
// the BBS gets back checked.
#include <gtest/gtest.h>

#include <set>

#include "dropfile/dropfile_text.h"
#include "tests/visit_fixture.h"

namespace dalwick::testing {
namespace {

std::string DropFixture(const std::string& name) {
  std::ifstream in(std::filesystem::path(DALWICK_SOURCE_DIR) / "tests/fixtures/dropfiles" / name,
                   std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The byte offsets at which two files differ (and the size when they differ in length).
std::set<std::size_t> Differences(const std::string& a, const std::string& b) {
  std::set<std::size_t> at;
  if (a.size() != b.size()) at.insert(std::max(a.size(), b.size()));
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] != b[i]) at.insert(i);
  }
  return at;
}

// The 1-based numbers of the lines that differ (and the count when it differs).
std::set<std::size_t> LineDifferences(const std::string& a, const std::string& b) {
  const dropfile::TextLines x = dropfile::SplitLines(a);
  const dropfile::TextLines y = dropfile::SplitLines(b);
  std::set<std::size_t> at;
  if (x.lines.size() != y.lines.size() || x.ends != y.ends) at.insert(0);
  for (std::size_t i = 0; i < std::min(x.lines.size(), y.lines.size()); ++i) {
    if (x.lines[i] != y.lines[i]) at.insert(i + 1);
  }
  return at;
}

bool Within(const std::set<std::size_t>& found, const std::set<std::size_t>& allowed) {
  for (std::size_t n : found) {
    if (!allowed.count(n)) return false;
  }
  return true;
}

struct File {
  const char* name;     // as the BBS names it
  const char* fixture;  // what it holds
};

struct Format {
  const char* name;
  std::vector<File> files;  // the drop file first
  const char* callerName;   // as the flag names the caller
  const char* extraConfig;  // GTUSER.BBS: configuration lines 5 and 6
  // What may differ in what comes back: line numbers of text files, byte
  // offsets of binary ones, per file; a file not listed comes back unchanged.
  std::map<std::string, std::set<std::size_t>> allowed;
  std::map<std::string, std::string>
      expected;  // a file's exact bytes except the allowed differences
  bool binary;
  int timeLeftLine;  // the text line that carries the time left back (0: none)
};

TEST(WholeVisitDropFiles, EveryFormatIsReadAndComesBackWithOnlyTheSessionsChanges) {
  const Format formats[] = {
      {"DOOR.SYS",
       {{"DOOR.SYS", "door52_crlf.sys"}},
       "John Smith",
       "",
       // Seconds left (line 18) and minutes left (line 19).
       {{"DOOR.SYS", {18, 19}}},
       {},
       false,
       19},
      // A Linux host has no DOS main folder for line 33: the 19 lines after it
      // still come back (the alias, the logon time, ...).
      {"DOOR.SYS",
       {{"DOOR.SYS", "door52_no_main_crlf.sys"}},
       "John Smith",
       "",
       {{"DOOR.SYS", {18, 19}}},
       {},
       false,
       19},
      {"CALLINFO.BBS",
       {{"CALLINFO.BBS", "callinfo_crlf.bbs"}},
       "JOHN SMITH",
       "",
       {{"CALLINFO.BBS", {5, 9}}},
       {},
       false,
       5},
      {"DORINFO1.DEF",
       {{"DORINFO1.DEF", "dorinfo1_crlf.def"}},
       "JOHN SMITH",
       "",
       {{"DORINFO1.DEF", {12}}},
       {},
       false,
       12},
      {"SFDOORS.DAT",
       {{"SFDOORS.DAT", "sfdoors_crlf.dat"}},
       "JOHN SMITH",
       "",
       {{"SFDOORS.DAT", {7}}},
       {},
       false,
       7},
      {"USERINFO.DAT",
       {{"USERINFO.DAT", "userinfo_lf.dat"}},
       "John Smith",
       "",
       {{"USERINFO.DAT", {8}}},
       {},
       false,
       8},
      {"GTUSER.BBS",
       {{"GTUSER.BBS", "gtuser.bbs"}},
       "JOHN SMITH JR",
       "2\r\n3\r\n",
       {},
       {},
       false,
       0},
      {"TRIBBS.SYS",
       {{"TRIBBS.SYS", "tribbs_lf.sys"}},
       "John Smith",
       "",
       {{"TRIBBS.SYS", {7}}},
       {},
       false,
       7},
      {"DOOR32.SYS",
       {{"DOOR32.SYS", "door32_telnet_crlf.sys"}},
       "John Smith",
       "",
       {{"DOOR32.SYS", {9}}},
       {},
       false,
       9},
      {"PCBOARD.SYS",
       {{"PCBOARD.SYS", "pcboard.sys"}, {"PCBOARD.DAT", "pcboard.dat"}, {"USERS.PCB", "users.pcb"}},
       "JOHN SMITH",
       "",
       {{"PCBOARD.SYS", {54, 55, 109, 110}}},
       {},
       true,
       0},
      {"USERS.SYS",
       {{"USERS.SYS", "users1500.sys"},
        {"PCBOARD.SYS", "pcboard.sys"},
        {"PCBOARD.DAT", "pcboard.dat"},
        {"USERS.PCB", "users.pcb"}},
       "JOHN SMITH",
       "",
       {{"USERS.SYS", {39, 134, 135, 136, 137, 138, 139}},
        {"PCBOARD.SYS", {54, 55, 109, 110}},
        {"USERS.PCB", {400 + 98}}},
       {},
       true,
       0},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(std::string(f.name) + " " + f.files[0].fixture);
    VisitHarness v;
    const std::string dir = v.KeyPath().substr(0, v.KeyPath().size() - 8);
    for (const File& file : f.files) v.WriteFile(file.name, DropFixture(file.fixture));
    v.WriteFile("DALWICK.CFG", dir + "/" + f.files[0].name +
                                   "\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n" + f.extraConfig);
    v.WriteFile("DALWICK.DAT", VisitHarness::Flag(f.callerName, v.KeyPath()));
    if (std::string(f.files[0].name) == "DOOR.SYS") {
      v.doorSys_ = dropfile::SplitLines(DropFixture(f.files[0].fixture)).lines;
    }
    // GTUSER.BBS counts the caller's minutes from the logon it names (14:05):
    // the door starts 25 minutes after it, not hours before it (that would be
    // a logon of the day before, with no time left).
    if (std::string(f.files[0].name) == "GTUSER.BBS") {
      v.clock.Set(platform::LocalTime{1993, 12, 21, 14, 30, 0, 0});
    }
    // ANSI callers get the prompts in colour pieces; these parts come whole.
    EXPECT_EQ(v.Visit({{"to Continue", "\r"}, {"Download This File?", "N"}}), 0);
    EXPECT_EQ(v.StepsRun(), 2u) << "the caller never got the question: " << v.line.received;
    EXPECT_FALSE(v.Exists("TOLVANE.ERR")) << v.ReadFile("TOLVANE.ERR");
    for (const File& file : f.files) {
      SCOPED_TRACE(file.name);
      const std::string original = DropFixture(file.fixture);
      const auto expected = f.expected.count(file.name) ? f.expected.at(file.name) : original;
      const std::string back = v.ReadFile(file.name);
      const auto allowed =
          f.allowed.count(file.name) ? f.allowed.at(file.name) : std::set<std::size_t>{};
      const auto found = f.binary ? Differences(back, expected) : LineDifferences(back, expected);
      EXPECT_TRUE(Within(found, allowed)) << "changed where the session changed nothing";
    }
    const std::string back = v.ReadFile(f.files[0].name);
    if (f.timeLeftLine > 0) {
      const std::string line =
          dropfile::SplitLines(back).lines.at(static_cast<std::size_t>(f.timeLeftLine - 1));
      EXPECT_EQ(common::TrimBlanks(line), std::to_string(v.record.timeLeft));
    }
    if (std::string(f.files[0].name) == "PCBOARD.SYS" ||
        std::string(f.files[0].name) == "USERS.SYS") {
      const std::string sys = v.ReadFile("PCBOARD.SYS");
      EXPECT_EQ(static_cast<std::int16_t>(static_cast<unsigned char>(sys[109]) |
                                          static_cast<unsigned char>(sys[110]) << 8),
                v.record.timeLeft);
    }
  }
}

}  // namespace
}  // namespace dalwick::testing

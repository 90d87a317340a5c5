// Every fixture of every format through its codec: decoded and encoded with
// nothing changed it comes back as the BBS wrote it; seven minutes later
// exactly the lines or bytes that carry the time differ. And the table
// names every format once.
#include "dropfile/codec.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "dropfile/codec_rig.h"
#include "dropfile/dropfile_text.h"

namespace dalwick::dropfile {
namespace {

using testing::Fixture;
using testing::MemoryFiles;

constexpr platform::LocalTime kStart{
    .year = 1993, .month = 12, .day = 21, .hour = 14, .minute = 30};
constexpr platform::LocalTime kLater{
    .year = 1993, .month = 12, .day = 21, .hour = 14, .minute = 37};

// The node's files after a visit: decoded at kStart, then encoded at `end`
// with the time the door counted by then.
MemoryFiles Visit(MemoryFiles node, const std::string& dropFile, const platform::LocalTime& end) {
  auto decoded = testing::DecodeFrom(node, dropFile, kStart);
  EXPECT_TRUE(std::holds_alternative<record::CallerSession>(decoded));
  if (!std::holds_alternative<record::CallerSession>(decoded)) return node;
  record::CallerSession& s = std::get<record::CallerSession>(decoded);
  testing::FinishStartUp(s, kStart);
  record::UpdateSessionTime(s, end.hour * 60 + end.minute);
  testing::EncodeInto(node, s, end);
  return node;
}

// Line numbers (text) or byte offsets (binary) at which two files differ.
std::set<std::size_t> Differences(const std::string& a, const std::string& b, bool binary) {
  std::set<std::size_t> at;
  if (binary) {
    EXPECT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      if (a[i] != b[i]) at.insert(i);
    }
    return at;
  }
  const TextLines x = SplitLines(a), y = SplitLines(b);
  EXPECT_EQ(x.lines.size(), y.lines.size());
  EXPECT_EQ(x.ends, y.ends);
  for (std::size_t i = 0; i < std::min(x.lines.size(), y.lines.size()); ++i) {
    if (x.lines[i] != y.lines[i]) at.insert(i + 1);
  }
  return at;
}

TEST(DropFileCodecs, EveryFixtureComesBackAsReadAndOnlyTheTimeMoves) {
  struct File {
    std::string fixture;
    std::string added;                // what the format's fixed length adds to a short file
    std::set<std::size_t> unchanged;  // what a visit always changes (USERS.SYS's update byte)
    std::set<std::size_t> timeMoved;  // what seven minutes in the door change on top
  };
  struct Case {
    const char* dropFile;
    std::map<std::string, File> files;  // by name in the node folder
    bool binary;
  } cases[] = {
      {"DOOR.SYS", {{"DOOR.SYS", {"door52_crlf.sys", "", {}, {18, 19}}}}, false},
      {"DOOR.SYS", {{"DOOR.SYS", {"door31_lf.sys", "\n", {}, {18, 19}}}}, false},
      {"DOOR.SYS", {{"DOOR.SYS", {"door33_mixed.sys", "", {}, {18, 19}}}}, false},
      {"DOOR.SYS", {{"DOOR.SYS", {"door52_no_main_crlf.sys", "", {}, {18, 19}}}}, false},
      {"CALLINFO.BBS", {{"CALLINFO.BBS", {"callinfo_crlf.bbs", "", {}, {5, 9}}}}, false},
      {"CALLINFO.BBS",
       {{"CALLINFO.BBS", {"callinfo30_lf.bbs", "\n\n\n\n1\n\n", {}, {5, 9}}}},
       false},
      {"DORINFO1.DEF", {{"DORINFO1.DEF", {"dorinfo1_crlf.def", "", {}, {12}}}}, false},
      {"DORINFO.DEF", {{"DORINFO.DEF", {"dorinfo_local_lf.def", "", {}, {12}}}}, false},
      {"SFDOORS.DAT", {{"SFDOORS.DAT", {"sfdoors_crlf.dat", "", {}, {7}}}}, false},
      {"USERINFO.DAT",
       {{"USERINFO.DAT", {"userinfo_lf.dat", "", {}, {8}}},
        {"DOOR.SYS", {"door52_crlf.sys", "", {}, {}}}},
       false},
      {"TRIBBS.SYS", {{"TRIBBS.SYS", {"tribbs_lf.sys", "", {}, {7}}}}, false},
      {"TRIBBS.SYS", {{"TRIBBS.SYS", {"tribbs_local_crlf.sys", "", {}, {7}}}}, false},
      {"GTUSER.BBS", {{"GTUSER.BBS", {"gtuser.bbs", "", {}, {}}}}, false},
      {"DOOR32.SYS", {{"DOOR32.SYS", {"door32_telnet_crlf.sys", "", {}, {9}}}}, false},
      {"DOOR32.SYS", {{"DOOR32.SYS", {"door32_stdio_seconds_lf.sys", "", {}, {9}}}}, false},
      {"DOOR32.SYS", {{"DOOR32.SYS", {"door32_short_alias_lf.sys", "", {}, {9}}}}, false},
      {"DOOR32.SYS", {{"DOOR32.SYS", {"door32_serial_huge_crlf.sys", "", {}, {9}}}}, false},
      // Minutes used (54) and time left (109) of PCBOARD.SYS.
      {"PCBOARD.SYS",
       {{"PCBOARD.SYS", {"pcboard.sys", "", {}, {54, 109}}},
        {"PCBOARD.DAT", {"pcboard.dat", "", {}, {}}},
        {"USERS.PCB", {"users.pcb", "", {}, {}}}},
       true},
      // USERS.SYS: the update byte (39) and the time of the call (134) on every visit.
      {"USERS.SYS",
       {{"USERS.SYS", {"users1500.sys", "", {39, 137, 138}, {138}}},
        {"PCBOARD.SYS", {"pcboard.sys", "", {}, {54, 109}}},
        {"PCBOARD.DAT", {"pcboard.dat", "", {}, {}}},
        {"USERS.PCB", {"users.pcb", "", {400 + 98}, {}}}},
       true},
      {"USERS.SYS",
       {{"USERS.SYS", {"users1499.sys", "", {39, 137, 138}, {138}}},
        {"PCBOARD.SYS", {"pcboard.sys", "", {}, {54, 109}}},
        {"PCBOARD.DAT", {"pcboard.dat", "", {}, {}}},
        {"USERS.PCB", {"users.pcb", "", {400 + 98}, {}}}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.dropFile) + " " + c.files.at(c.dropFile).fixture);
    MemoryFiles node;
    for (const auto& [name, file] : c.files) node.files[name] = Fixture(file.fixture);
    const MemoryFiles same = Visit(node, c.dropFile, kStart);
    const MemoryFiles later = Visit(node, c.dropFile, kLater);
    for (const auto& [name, file] : c.files) {
      SCOPED_TRACE(name);
      const std::string asRead = Fixture(file.fixture) + file.added;
      if (file.unchanged.empty()) {
        EXPECT_EQ(same.files.at(name), asRead);
      } else {
        EXPECT_EQ(Differences(same.files.at(name), asRead, c.binary), file.unchanged);
      }
      EXPECT_EQ(Differences(later.files.at(name), same.files.at(name), c.binary), file.timeMoved);
    }
  }
}

TEST(DropFileCodecs, TheTableNamesEachFormatOnceByItsEnd) {
  std::set<record::DropFileType> types;
  for (const DropFileCodec& codec : DropFileCodecs()) {
    EXPECT_TRUE(types.insert(codec.type).second) << codec.name;
    EXPECT_EQ(CodecForType(codec.type), &codec);
  }
  const struct {
    const char* path;
    record::DropFileType type;
  } cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", record::DropFileType::kPcboardSys},
      {"/srv/bbs/node1/users.sys", record::DropFileType::kUsersSys},
      {"door.sys", record::DropFileType::kDoorSys},
      {"DORINFO3.DEF", record::DropFileType::kDorInfo},
      {"C:\\BBS\\DORINFO.DEF", record::DropFileType::kDorInfo},
      {"USERINFO.DAT", record::DropFileType::kUserInfo},
      {"/srv/mystic/temp1/door32.sys", record::DropFileType::kDoor32},
      {"DOOR.SYS.BAK", record::DropFileType::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(DropFileTypeOf(c.path), c.type);
  }
}

}  // namespace
}  // namespace dalwick::dropfile

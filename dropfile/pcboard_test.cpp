// Tests for the PCBoard codec in memory: the files it asks for, in order and
// as PCBoard shares them, and what it makes of a bad node.
#include <gtest/gtest.h>

#include <vector>

#include "dropfile/codec_rig.h"

namespace dalwick::dropfile {
namespace {

using testing::Fixture;
using testing::MemoryFiles;

// Decode takes the time as an argument, so this constant keeps the results independent of the
// machine's clock.
constexpr platform::LocalTime kNow{.year = 1993, .month = 12, .day = 21, .hour = 14, .minute = 30};

// Decodes `dropFile` from the node, noting each file the codec asks for.
std::vector<FileWanted> Asked(
    const MemoryFiles& node, const std::string& dropFile, const platform::Environment& env,
    std::variant<record::CallerSession, DropFileError>* result = nullptr) {
  std::vector<FileWanted> asked;
  // The codec pointer is dereferenced unchecked, so dropFile must be a name CodecForPath knows.
  const auto decoded = Decode(*CodecForPath(dropFile), testing::StartRecord(dropFile), kNow, env,
                              [&](const FileWanted& wanted) {
                                // Noted before the read, so a file the node lacks still shows up
                                // among the requests.
                                asked.push_back(wanted);
                                return node.Read(wanted);
                              });
  // Optional, because a test of the requests alone has no use for the decoded value.
  if (result != nullptr) *result = decoded;
  return asked;
}

// A complete node, built anew on each call so that a test can damage its copy freely. Keys are
// bare file names, while the codec asks by path.
MemoryFiles PcboardNode() {
  MemoryFiles node;
  node.files["PCBOARD.SYS"] = Fixture("pcboard.sys");
  node.files["PCBOARD.DAT"] = Fixture("pcboard.dat");
  node.files["USERS.PCB"] = Fixture("users.pcb");
  node.files["USERS.SYS"] = Fixture("users1500.sys");
  return node;
}

TEST(Pcboard, AsksForItsFilesInOrderAndTheCallersRecordUnderTheBbssLock) {
  const platform::MapEnvironment none;
  // Comparing whole vectors makes an extra, a dropped or a reordered request fail, not just a
  // wrong path.
  EXPECT_EQ(Asked(PcboardNode(), "PCBOARD.SYS", none),
            (std::vector<FileWanted>{
                {.path = "C:\\NODE1\\PCBOARD.SYS",
                 .recordSize = 128,
                 .missingLocation = common::ErrorLocation::kPcboardSys},
                {.path = "C:\\NODE1\\PCBOARD.DAT"},
                // PCBOARD.DAT line 29 names the users file, line 90 "-1" asks for locking.
                {.path = "USERS.PCB", .recordSize = 400, .recordNumber = 2, .lock = true},
            }));
  // With PCBDAT set, PCBOARD.DAT is expected at the variable's path; the run above, without it,
  // expects it in the drop file's folder.
  platform::MapEnvironment pcbdat;
  pcbdat.Set("PCBDAT", "D:\\PCB\\MAIN\\PCBOARD.DAT");
  EXPECT_EQ(Asked(PcboardNode(), "USERS.SYS", pcbdat),
            (std::vector<FileWanted>{
                {.path = "C:\\NODE1\\USERS.SYS",
                 .recordSize = 285,
                 .missingLocation = common::ErrorLocation::kUsersSys},
                {.path = "C:\\NODE1\\PCBOARD.SYS", .recordSize = 128, .emptyWhenMissing = true},
                {.path = "D:\\PCB\\MAIN\\PCBOARD.DAT"},
                {.path = "USERS.PCB", .recordSize = 400, .recordNumber = 2, .lock = true},
            }));
}

TEST(Pcboard, ABadNodeIsTheErrorItsBbsExpects) {
  const platform::MapEnvironment none;
  struct Case {
    const char* name;
    const char* dropFile;
    // Changes to a fixed-offset record should keep its length: five blanks over the five bytes at
    // offset 18 leave the later fields in place.
    std::function<void(MemoryFiles&)> damage;
    DropFileError error;
  } cases[] = {
      {"a blank connect speed: no door session",
       "PCBOARD.SYS",
       [](MemoryFiles& node) { node.files["PCBOARD.SYS"].replace(18, 5, "     "); },
       {.failure = Failure::kNoCaller}},
      {"PCBOARD.DAT short of line 90: input past end",
       "PCBOARD.SYS",
       [](MemoryFiles& node) { node.files["PCBOARD.DAT"] = "only\r\nthree\r\nlines\r\n"; },
       {.failure = Failure::kRunTimeError, .errNumber = 62}},
      {"an empty USERS.SYS: a missing drop file",
       "USERS.SYS",
       [](MemoryFiles& node) { node.files["USERS.SYS"].clear(); },
       {.failure = Failure::kMissingDropFile,
        .errNumber = 62,
        .location = common::ErrorLocation::kUsersSys}},
      {"no PCBOARD.SYS beside USERS.SYS",
       "USERS.SYS",
       [](MemoryFiles& node) { node.files.erase("PCBOARD.SYS"); },
       {.failure = Failure::kNoPcboardSys}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh node per case, so one case's damage cannot reach the next.
    MemoryFiles node = PcboardNode();
    c.damage(node);
    // Starts out holding a CallerSession, the first alternative, so a result that was never filled
    // in fails the check for an error below.
    std::variant<record::CallerSession, DropFileError> result;
    Asked(node, c.dropFile, none, &result);
    ASSERT_TRUE(std::holds_alternative<DropFileError>(result));
    // The whole error is compared, so members a case leaves out must have their default values.
    EXPECT_EQ(std::get<DropFileError>(result), c.error);
  }
}

}  // namespace
}  // namespace dalwick::dropfile

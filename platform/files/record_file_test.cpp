// Records of shared binary files: how a missing file or folder fails.
#include "platform/files/record_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/files/file_names.h"
#include "tests/support/fakes.h"

namespace dalwick::platform {
namespace {

namespace fs = std::filesystem;

TEST(RecordFile, AMissingFileIs53AndAMissingFolder76) {
  const fs::path dir = fs::temp_directory_path() / ("dalwick-records-" + std::to_string(getpid()));
  fs::create_directories(dir);
  testing::FakeClock clock;
  const struct {
    std::string path;
    int errNumber;
  } cases[] = {
      {(dir / "USERS").string(), 53},
      {(dir / "PCB" / "MAIN" / "USERS").string(), 76},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      ReadRecord(c.path, 1, 400, {}, clock);
      ADD_FAILURE() << "read without a failure";
    } catch (const FileFailure& f) {
      EXPECT_EQ(f.errNumber, c.errNumber);
    }
    try {
      WriteRecordInPlace(c.path, 1, 400, "x", {.lock = true}, clock);
      ADD_FAILURE() << "write without a failure";
    } catch (const FileFailure& f) {
      EXPECT_EQ(f.errNumber, c.errNumber);
    }
  }
  fs::remove_all(dir);
}

// A set puts each record in its place and nothing else, whether its file is
// mapped (read and write), written the plain way (this user may only write
// it) or shorter than the record (written past its end, as a record write
// always was); the other records of a page are not touched.
TEST(RecordSet, PutsEachRecordInItsPlaceAndNothingElse) {
  const fs::path dir = fs::temp_directory_path() / ("dalwick-set-" + std::to_string(getpid()));
  fs::create_directories(dir);
  testing::FakeClock clock;
  const std::string users(4000, 'u'), sys(128, 's'), shortFile(100, 'x');
  const struct {
    const char* name;
    std::string bytes;
    mode_t mode;
    long number;
    std::size_t size;
    std::string record;
  } files[] = {
      {"USERS", users, 0600, 5, 400, std::string(400, 'A')},
      {"PCBOARD.SYS", sys, 0200, 1, 128, std::string(128, 'B')},
      {"USERS.SYS", shortFile, 0600, 1, 285, std::string(285, 'C')},
  };
  RecordSet set;
  for (const auto& f : files) {
    const fs::path path = dir / f.name;
    std::ofstream(path, std::ios::binary) << f.bytes;
    fs::permissions(path, static_cast<fs::perms>(f.mode));
    set.Add(path.string(), f.number, f.size, f.record, {.lock = true}, clock);
  }
  set.Write();
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    fs::permissions(dir / f.name, fs::perms::owner_read | fs::perms::owner_write);
    std::string expected = f.bytes;
    const std::size_t at = static_cast<std::size_t>(f.number - 1) * f.size;
    if (expected.size() < at + f.record.size()) expected.resize(at + f.record.size());
    expected.replace(at, f.record.size(), f.record);
    std::ifstream in(dir / f.name, std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, expected);
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dalwick::platform

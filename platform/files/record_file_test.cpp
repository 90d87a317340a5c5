// Records of shared binary files: how a missing file or folder fails.
#include "platform/files/record_file.h"

#include <filesystem>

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

}  // namespace
}  // namespace dalwick::platform

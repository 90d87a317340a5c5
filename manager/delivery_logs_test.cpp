// The delivery logs with their rotated forebears: found by name in any case,
// read oldest first, plain and gzip'd alike, and `dalwadd log` over all of them.
#include "manager/delivery_logs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <zlib.h>

#include "manager/commands.h"
#include "tests/support/fakes.h"

namespace dalwick::manager {
namespace {

namespace fs = std::filesystem;

// Runs the log reader, and the log command on top of it, over real files in a temporary folder
// that is the current one during each test. Plain and Gzipped write the logs under bare names, and
// Lines reads them all back through DeliveryLogFiles and a DeliveryLogReader, expecting no
// problem. Tests of failures drive the reader themselves, so that they can look at problem().
class DeliveryLogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it must not be a string literal.
    char pattern[] = "/tmp/dalwick-logs-XXXXXX";
    dir_ = mkdtemp(pattern);
    before_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // The old folder is restored first, so that the process does not stand in the folder being
    // deleted.
    fs::current_path(before_);
    fs::remove_all(dir_);
  }
  static void Plain(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static void Gzipped(const std::string& name, const std::string& text) {
    gzFile out = gzopen(name.c_str(), "wb");
    // A failed ASSERT returns only from this helper, not from the test that called it.
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(gzwrite(out, text.data(), static_cast<unsigned>(text.size())),
              static_cast<int>(text.size()));
    gzclose(out);
  }
  std::vector<std::string> Lines() {
    DeliveryLogReader reader(DeliveryLogFiles(disk_));
    std::vector<std::string> lines;
    for (std::string line; reader.Next(line);) lines.push_back(line);
    EXPECT_EQ(reader.problem(), "");
    return lines;
  }
  // The zero before the day is fixed, so day must be from 1 to 9.
  static std::string Delivery(const std::string& name, int day) {
    return name + " Downloaded C:\\REG\\KEY.ZIP On 03-0" + std::to_string(day) +
           "-1994 At 21:05:33.\r\n";
  }

  fs::path dir_, before_;
  // disk_ is initialised from names_, so names_ has to be declared before it.
  platform::FileNames names_;
  DosDisk disk_{names_};
};

TEST_F(DeliveryLogs, RotatedLogsComeFirstOldestFirstPlainOrGzipped) {
  // As logrotate leaves them with delaycompress: .1 plain, older ones gzip'd.
  Gzipped("DALWICK.LOG.3.gz", "third\r\n");
  // The last line has no line feed, which takes Next through its branch for an unended line.
  Gzipped("DALWICK.LOG.2.gz", "second\r\nand its last line without an end");
  Plain("DALWICK.LOG.1", "first\n");
  Plain("DALWICK.LOG", "now\r\n");
  // Not rotated logs of this one.
  Plain("DALWICK.LOG.old", "no\r\n");
  Plain("DALWICK.LOGGER.1", "no\r\n");
  Plain("OTHER.LOG.1", "no\r\n");
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "third", "second", "and its last line without an end", "first", "now"}));
  // The tenth is older than the ninth; names in lower case are found as the door finds its own.
  Gzipped("dalwick.log.10.gz", "tenth\r\n");
  // Compared as numbers, 10 comes before 9 in the list; compared as text, 9 would come first.
  Plain("dalwick.log.9", "ninth\r\n");
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"tenth", "ninth", "third", "second",
                                      "and its last line without an end", "first", "now"}));
}

TEST_F(DeliveryLogs, NoLogsAtAllAndOnlyRotatedOnes) {
  EXPECT_TRUE(Lines().empty());
  Gzipped("DALWICK.LOG.1.gz", "rotated away\r\n");
  EXPECT_EQ(Lines(), std::vector<std::string>{"rotated away"});
}

TEST_F(DeliveryLogs, ALogThatCannotBeReadIsNamed) {
  Plain("DALWICK.LOG", "now\r\n");
  struct Case {
    const char* name;
    std::function<void()> make;
    std::string problem;
  } cases[] = {
      {"a damaged gzip file",
       [] {
         Gzipped("DALWICK.LOG.1.gz", std::string(4000, 'x'));
         // The write starts at byte 20, behind the ten-byte gzip header, so the file is still
         // taken for gzip'd and fails while it is unpacked.
         std::fstream f("DALWICK.LOG.1.gz", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(20);
         f << "garbage in the middle of the stream";
       },
       "DALWICK.LOG.1.gz: "},
      {"a folder", [] { fs::create_directory("DALWICK.LOG.1"); },
       "DALWICK.LOG.1: not a plain file"},
      {"a pipe", [] { mkfifo("DALWICK.LOG.1", 0600); }, "DALWICK.LOG.1: not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.make();
    DeliveryLogReader reader(DeliveryLogFiles(disk_));
    std::string line;
    // Reads until Next gives up. The rotated log comes before DALWICK.LOG, so its failure ends the
    // reading before the live log is opened.
    while (reader.Next(line)) {
    }
    // Only the beginning is compared, because the reason for the damaged file is worded by zlib.
    EXPECT_TRUE(reader.problem().starts_with(c.problem)) << reader.problem();
    std::ostringstream out, err;
    testing::FakeClock clock{12, 0, 0};
    EXPECT_EQ(RunCommand({.disk = disk_, .clock = clock, .out = out, .err = err}, {"log"}),
              kExitFileError);
    EXPECT_NE(err.str().find(c.problem), std::string::npos) << err.str();
    // Each case makes just one of the two names; remove_all accepts a missing one and also deletes
    // a folder, so the next case starts clean.
    fs::remove_all("DALWICK.LOG.1.gz");
    fs::remove_all("DALWICK.LOG.1");
  }
}

TEST_F(DeliveryLogs, DalwaddLogReadsTheRotatedLogsToo) {
  Gzipped("DALWICK.LOG.2.gz", Delivery("John Smith", 1));
  Plain("DALWICK.LOG.1", Delivery("Mary Jones", 2));
  Plain("DALWICK.LOG", Delivery("John Smith", 3));
  std::ostringstream out, err;
  testing::FakeClock clock{12, 0, 0};
  const CommandParts parts{.disk = disk_, .clock = clock, .out = out, .err = err};
  // "smith" in lower case must find "John Smith" in both a gzip'd and a plain log, the older
  // delivery first, and leave out Mary Jones.
  EXPECT_EQ(RunCommand(parts, {"log", "smith"}), kExitDone);
  EXPECT_EQ(out.str(),
            "John Smith\tC:\\REG\\KEY.ZIP\t1994-03-01 21:05:33\n"
            "John Smith\tC:\\REG\\KEY.ZIP\t1994-03-03 21:05:33\n");
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace dalwick::manager

// The flag file's reader: records with their numbers and line numbers, every
// line end, records across and beyond the read block, every truncation, and
// a read that fails.
#include "common/flag_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace dalwick::common {
namespace {

// The tests build flag files in memory from five-line records and read them back through
// FlagFileReader, checking texts, line counts, numbering and the state at the end. Where a plain
// pass over the file is enough, ReadAll drains the reader and makes the numbering and end checks
// itself. The table of cut-off files walks the records directly to see their last line, and the
// folder case needs a real path, because it is about a read that fails.
std::string Record(const std::string& name, const std::string& path = "C:\\KEY.ZIP",
                   const std::string& end = "\r\n") {
  return SeparatorLine() + end + name + end + "Flag Was Created On: 12-01-1993 At: 10:00:00." +
         end + path + end + "comment" + end;
}

std::vector<CallerFlag> ReadAll(const std::string& file, std::vector<int>* counts = nullptr) {
  std::istringstream in(file);
  FlagFileReader reader(in);
  std::vector<CallerFlag> flags;
  long number = 0;
  while (const auto record = reader.Next()) {
    EXPECT_EQ(record->number, ++number);
    EXPECT_EQ(record->firstLine, (number - 1) * 5 + 1);
    // Flag() is taken before the loop asks for the next record, which ends the life of the views
    // in this one.
    flags.push_back(record->Flag());
    if (counts) counts->push_back(record->count);
  }
  EXPECT_EQ(reader.ReadError(), 0);
  EXPECT_TRUE(reader.AtEnd());
  return flags;
}

TEST(FlagFileReader, ReadsCrLfAndBareLfAlike) {
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    const auto flags =
        ReadAll(Record("Mary Jones", "C:\\A.ZIP", end) + Record("John Smith", "C:\\B.ZIP", end));
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_EQ(flags[0].separatorLine, SeparatorLine());
    EXPECT_EQ(flags[0].callerName, "Mary Jones");
    EXPECT_EQ(flags[1].callerName, "John Smith");
    EXPECT_EQ(flags[1].createdLine, "Flag Was Created On: 12-01-1993 At: 10:00:00.");
    EXPECT_EQ(flags[1].filePath, "C:\\B.ZIP");
    EXPECT_EQ(flags[1].comments, "comment");
  }
}

// Dropping two characters removes the whole CR LF, dropping one leaves a CR at the very end; both
// must still give "comment" without a CR. A lone line end after a whole record counts as a line,
// so it opens a second record of count 1 with empty text.
TEST(FlagFileReader, TheLastRecordAsTheFileLeavesIt) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<int> counts;
    std::string lastLine;
  } cases[] = {
      {"empty file", "", {}, ""},
      {"a last line without its end",
       Record("A").substr(0, Record("A").size() - 2),
       {5},
       "comment"},
      {"a last line ending in CR alone",
       Record("A").substr(0, Record("A").size() - 1),
       {5},
       "comment"},
      {"two lines of a record",
       Record("A") + SeparatorLine() + "\r\nJohn Smith\r\n",
       {5, 2},
       "John Smith"},
      {"a lone line", "John Smith", {1}, "John Smith"},
      {"an empty last line", Record("A") + "\r\n", {5, 1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.file);
    FlagFileReader reader(in);
    std::vector<int> counts;
    std::string last;
    while (const auto record = reader.Next()) {
      counts.push_back(record->count);
      // The index is count - 1, as the lines beyond count are not there to read; the copy outlives
      // the next call.
      last = std::string(record->line[record->count - 1]);
      EXPECT_EQ(record->Whole(), record->count == 5);
    }
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(last, c.lastLine);
  }
}

TEST(FlagFileReader, RecordsAcrossAndBeyondTheReadBlock) {
  // Records that straddle the 1 MB block boundary at every line, a CR LF cut
  // between CR and LF, and a line longer than a block.
  std::string file;
  while (file.size() < (1 << 20) - 300) file += Record("Mary Jones");
  // The file is still made of equal records here, so this size divided by one record's size gives
  // their number for the count below.
  const std::size_t filler = file.size();
  // Each name is one character longer than the one before, so the line ends fall at shifting
  // offsets around the block boundary.
  for (int shift = 0; shift < 120; ++shift) {
    file += Record("Caller " + std::string(static_cast<std::size_t>(shift), 'x'));
  }
  file += Record("Mary " + std::string(3 << 20, 'y'));
  file += Record("John Smith", "C:\\LAST.ZIP");
  const auto flags = ReadAll(file);
  ASSERT_EQ(flags.size(), filler / Record("Mary Jones").size() + 122);
  // The 120 shifted records plus the long one and the last make the 122 above; the loop leaves out
  // those final two, which are checked by themselves.
  for (std::size_t i = 0; i < flags.size() - 2; ++i) {
    ASSERT_EQ(flags[i].separatorLine, SeparatorLine()) << i;
    ASSERT_EQ(flags[i].comments, "comment") << i;
  }
  EXPECT_EQ(flags[flags.size() - 2].callerName.size(), 5u + (3 << 20));
  EXPECT_EQ(flags.back().filePath, "C:\\LAST.ZIP");
}

TEST(FlagFileReader, EveryTruncationEndsCleanly) {
  const std::string file = Record("Mary Jones") + Record("John Smith", "C:\\B.ZIP");
  for (std::size_t n = 0; n <= file.size(); ++n) {
    std::vector<int> counts;
    const auto flags = ReadAll(file.substr(0, n), &counts);
    for (std::size_t i = 0; i < flags.size(); ++i) {
      // counts runs parallel to flags, one entry per record, so a short record at i must be the
      // last entry.
      if (counts[i] < 5) {
        EXPECT_EQ(i + 1, flags.size());  // only the last falls short
      }
    }
    if (n == file.size()) {
      ASSERT_EQ(flags.size(), 2u);
      EXPECT_EQ(flags[1].filePath, "C:\\B.ZIP");
    }
  }
}

TEST(FlagFileReader, AFolderInThePlaceOfTheFileIsAReadError) {
  char pattern[] = "/tmp/dalwick-reader-XXXXXX";
  // mkdtemp writes the folder's real name over the X's, so pattern has to be a writable array and
  // is the path from here on.
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::ifstream in(pattern, std::ios::binary);
  FlagFileReader reader(in);
  EXPECT_FALSE(reader.Next());
  EXPECT_NE(reader.ReadError(), 0);
  // AtEnd() is true after a failure as well as at a real end, so only ReadError() tells the two
  // apart.
  EXPECT_TRUE(reader.AtEnd());
  rmdir(pattern);
}

}  // namespace
}  // namespace dalwick::common

// The door's flag search: the first whole record that names the caller, where
// it stands, and a flag file that cannot be read.
#include "door/flag_search.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

#include "platform/files/file_names.h"

namespace dalwick::door {
namespace {

// One whole record of five lines: separator, name, creation line, path and comment, each ended by
// CR LF. The record numbers, line numbers and cut lengths below rest on this shape.
std::string Record(const std::string& name, const std::string& path = "C:\\KEY.ZIP") {
  return common::SeparatorLine() + "\r\n" + name +
         "\r\nFlag Was Created On: 12-01-1993 At: 10:00:00.\r\n" + path + "\r\ncomment\r\n";
}

// Each call starts a new reader at the beginning of the text, so records and lines count from 1.
std::optional<FoundFlag> Search(const std::string& file, std::string_view first,
                                std::string_view user) {
  std::istringstream in(file);
  common::FlagFileReader reader(in);
  return FindCallerFlag(reader, first, user);
}

TEST(FindCallerFlag, TakesTheFirstCompleteMatchingRecordAndSaysWhere) {
  // The first name only begins like the caller's and must be passed over; the third matches too,
  // so getting B.ZIP shows the search stops at the first match.
  const std::string file = Record("Johnny Smithers", "C:\\A.ZIP") +
                           Record("John Smith", "C:\\B.ZIP") + Record("John Smith", "C:\\C.ZIP");
  const auto found = Search(file, "JOHN", "JOHN SMITH");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->flag.callerName, "John Smith");
  EXPECT_EQ(found->flag.filePath, "C:\\B.ZIP");
  EXPECT_EQ(found->flag.separatorLine, std::string(79, '-'));
  EXPECT_EQ(found->flag.comments, "comment");
  EXPECT_EQ(found->number, 2);
  EXPECT_EQ(found->firstLine, 6);
}

// The cut at 150 characters falls right after the path: 81 for the separator, 12 for the name, 47
// for the creation line, 10 for the path. Four lines of five remain, so the record is not whole
// though its name matches.
TEST(FindCallerFlag, EndsWithoutAFlag) {
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"empty file", ""},
      {"last record not the caller's", Record("Mary Jones")},
      {"the caller's record lacks its last line",
       Record("Mary Jones") + Record("John Smith").substr(0, 150)},
      {"the caller's record is only two lines", std::string(79, '-') + "\r\nJohn Smith\r\n"},
      {"a lone line", "John Smith"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Search(c.file, "John", "John Smith"));
  }
  // A caller without a name gets nothing, whatever the file holds.
  EXPECT_FALSE(Search(Record(""), "", ""));
}

TEST(FindCallerFlag, AFileThatCannotBeReadIsARunTimeError) {
  char pattern[] = "/tmp/dalwick-search-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  // On Linux a folder can be opened for reading; it is the read that fails.
  std::ifstream in(pattern, std::ios::binary);
  common::FlagFileReader reader(in);
  try {
    FindCallerFlag(reader, "John", "John Smith");
    ADD_FAILURE() << "a folder read as the end of the flags";
  } catch (const platform::FileFailure& failure) {
    EXPECT_EQ(failure.errNumber, 75);  // Path/File access error
  }
  // Reached even when a check above fails, since neither EXPECT_EQ nor ADD_FAILURE leaves the
  // test.
  rmdir(pattern);
}

}  // namespace
}  // namespace dalwick::door

// The flag search: the caller's names as whole words, the last word, the record boundaries and the
// block reader under every line end and length.
#include "door/flag_search.h"

#include <gtest/gtest.h>

#include <sstream>

namespace dalwick::door {
namespace {

// Builds flag files in memory and runs the search over them, checking which record is returned and
// when none is. A record is five lines: 79 hyphens, the name, the creation line, the path and the
// comment. The search keeps its place only by counting these lines, so a builder that added or
// dropped one would shift every later record. Other tests call the name matching and the last-word
// split directly.
std::string Record(const std::string& name, const std::string& path = "C:\\KEY.ZIP",
                   const std::string& end = "\r\n") {
  return std::string(79, '-') + end + name + end + "Flag Was Created On: 12-01-1993 At: 10:00:00." +
         end + path + end + "comment" + end;
}

// Each call makes a new stream and reader, so a search starts at the first byte and repeated calls
// don't affect each other.
std::optional<common::CallerFlag> Search(const std::string& file, std::string_view first,
                                         std::string_view user) {
  std::istringstream in(file);
  FlagFileReader reader(in);
  return FindCallerFlag(reader, first, user);
}

// Both names must stand as whole words, in either order. In "John Smith2" the digit continues the
// word, so "Smith" doesn't end there; in "Smith, John" the comma does end it.
TEST(FlagNamesCaller, FirstNameAndLastWordAsWholeWordsInAnyCase) {
  struct Case {
    std::string line, first, user;
    bool match;
  } cases[] = {
      {"John Smith", "John", "John Smith", true},
      {"Smith, John", "John", "John Smith", true},
      {"John   Smith", "John", "John Smith", true},
      {"John Smith", "JOHN", "JOHN SMITH", true},
      {"JOHN SMITH", "John", "John Smith", true},
      {"jOhN sMiTh", "John", "John Smith", true},
      {"Johnny Smithers", "John", "John Smith", false},
      {"John Smithers", "John", "John Smith", false},
      {"Johnny Smith", "John", "John Smith", false},
      {"John Smith2", "John", "John Smith", false},
      {"John Smyth", "John", "John Smith", false},
      {"Al Jackson", "Al", "Al Johnson", false},
      {"Alice Walker", "Al", "Al", false},
      {"Al", "Al", "Al", true},
      {"(Al)", "Al", "Al", true},
      {"Pat O'Neil", "Pat", "Pat O'Neil", true},
      {"Pat O'Neil", "Pat", "Pat Neil", false},
      {"Mary Mcdonald-Jones", "Mary", "Mary Mcdonald-Jones", true},
      {"Mary Mcdonald-Jones", "Mary", "Mary Jones", false},
      {"Mary Mcdonald-Jones", "Mary", "Mary Mcdonald", false},
      // Code page 437: "Ångström" and "åNGSTRÖM"; "José" is no "Jos".
      {"Anders \x8Fngstr\x94m", "ANDERS", "ANDERS \x86NGSTR\x99M", true},
      {"\x86NGSTR\x99M Anders", "Anders", "Anders \x8Fngstr\x94m", true},
      {"Jos\x82 Smith", "Jos", "Jos Smith", false},
      {"Madonna", "", "Madonna", true},
      {"Madonna Louise", "", "Madonna", true},
      {"Someone Else", "", "Madonna", false},
      {"Anything", "", "", false},
      {"Anything", "", "   ", false},
      {"Driftwood", "DRIFTWOOD", "DRIFTWOOD ", true},
      {"DRIFTWOOD SMITH", " DRIFTWOOD ", "DRIFTWOOD ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + " / " + c.first + " / " + c.user);
    EXPECT_EQ(FlagNamesCaller(c.line, c.first, c.user), c.match);
  }
}

// Without the trim, "DRIFTWOOD " would yield an empty last word, which the matcher treats as a
// caller without a name.
TEST(LastWord, DropsTrailingBlanksFirst) {
  EXPECT_EQ(LastWord("John Smith"), "Smith");
  EXPECT_EQ(LastWord("Mary Ann Jones"), "Jones");
  EXPECT_EQ(LastWord("DRIFTWOOD "), "DRIFTWOOD");
  EXPECT_EQ(LastWord("Madonna"), "Madonna");
  EXPECT_EQ(LastWord("  "), "");
  EXPECT_EQ(LastWord(""), "");
}

// The first record is passed over whole, and the third, which also matches, shows that the search
// stops at B.ZIP.
TEST(FindCallerFlag, TakesTheFirstCompleteMatchingRecord) {
  const std::string file = Record("Johnny Smithers", "C:\\A.ZIP") +
                           Record("John Smith", "C:\\B.ZIP") + Record("John Smith", "C:\\C.ZIP");
  const auto flag = Search(file, "JOHN", "JOHN SMITH");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->callerName, "John Smith");
  EXPECT_EQ(flag->filePath, "C:\\B.ZIP");
  EXPECT_EQ(flag->separatorLine, std::string(79, '-'));
  EXPECT_EQ(flag->comments, "comment");
}

// With "John Smith" a record is 161 bytes; its first 150 end just after the path text, so reading
// the comment line fails. The lone line is used up as a separator, leaving no name line.
TEST(FindCallerFlag, EndsWithoutAFlag) {
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"empty file", ""},
      {"last record not the caller's", Record("John Smith").substr(0, 0) + Record("Mary Jones")},
      {"the caller's record lacks its last line",
       Record("Mary Jones") + Record("John Smith").substr(0, 150)},
      {"the caller's record is only two lines", std::string(79, '-') + "\r\nJohn Smith\r\n"},
      {"a lone line", "John Smith"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Search(c.file, "John", "John Smith"));
  }
}

TEST(FindCallerFlag, ReadsEveryLineEnd) {
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    const std::string file =
        Record("Mary Jones", "C:\\A.ZIP", end) + Record("John Smith", "C:\\B.ZIP", end);
    const auto flag = Search(file, "John", "John Smith");
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->filePath, "C:\\B.ZIP");
    EXPECT_EQ(flag->comments, "comment");
  }
  // The last line of the file without a line end still counts.
  std::string file = Record("John Smith");
  // Drops the final CR LF, so the comment comes from the reader's end-of-file branch.
  file.resize(file.size() - 2);
  ASSERT_TRUE(Search(file, "John", "John Smith"));
  EXPECT_EQ(Search(file, "John", "John Smith")->comments, "comment");
}

// 6513 records of 161 bytes make 1048593, so the last one crosses the block end at 1048576. The 3
// MB name line then makes the buffer double twice, to 4 MB.
TEST(FindCallerFlag, LinesAcrossAndBeyondTheReadBlock) {
  // Records that straddle the 1 MB block boundary, and a line longer than a block.
  std::string file;
  while (file.size() < (1 << 20) - 40) file += Record("Mary Jones");
  file += Record("Mary " + std::string(3 << 20, 'x'));
  file += Record("John Smith", "C:\\LAST.ZIP");
  const auto flag = Search(file, "John", "John Smith");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->filePath, "C:\\LAST.ZIP");
}

// A flag first appears at 312 of 320 bytes, with the comment cut to "c". One byte of the fifth
// line makes a record complete, so only the name is compared.
TEST(FindCallerFlag, EveryTruncationEndsCleanly) {
  const std::string file = Record("Mary Jones") + Record("John Smith", "C:\\B.ZIP");
  for (std::size_t n = 0; n <= file.size(); ++n) {
    const auto flag = Search(file.substr(0, n), "John", "John Smith");
    if (flag) {
      EXPECT_EQ(flag->callerName, "John Smith");
    }
  }
}

}  // namespace
}  // namespace dalwick::door

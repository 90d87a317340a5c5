// DALWICK.DAT records read from CR LF and bare LF files alike.
#include "common/caller_flag.h"

#include <gtest/gtest.h>

#include <sstream>

namespace dalwick::common {
namespace {

// Feeds the flag reader in-memory text with both line ends, with too few lines and without a final
// line end, and checks the exact bytes the writer produces.
TEST(ReadCallerFlag, ReadsCrLfAndBareLfAlike) {
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end == std::string("\n") ? "LF" : "CR LF");
    std::string text;
    for (const char* line : {"----", "John Smith", "Created", "C:\\REG\\KEY.ZIP", "Thanks"}) {
      text += std::string(line) + end;
    }
    std::istringstream in(text);
    auto flag = ReadCallerFlag(in);
    ASSERT_TRUE(flag);
    EXPECT_EQ(flag->callerName, "John Smith");
    EXPECT_EQ(flag->filePath, "C:\\REG\\KEY.ZIP");
    EXPECT_EQ(flag->comments, "Thanks");
    // A second read finds nothing, which shows that the first one consumed all five lines.
    EXPECT_FALSE(ReadCallerFlag(in));
  }
}

TEST(ReadCallerFlag, AnIncompleteLastRecordIsNoFlag) {
  // Four lines only: the fourth is accepted without a line end, and the read of the fifth fails
  // the record.
  std::istringstream in("----\r\nJohn Smith\r\nCreated\r\nKEY.ZIP");
  EXPECT_FALSE(ReadCallerFlag(in));
  std::istringstream empty("");
  EXPECT_FALSE(ReadCallerFlag(empty));
  // A last line without a line end still counts.
  std::istringstream unended("a\nb\nc\nd\ne");
  EXPECT_TRUE(ReadCallerFlag(unended));
}

TEST(FormatCallerFlag, FiveLinesWithCrLf) {
  EXPECT_EQ(FormatCallerFlag({"-", "N", "C", "P", "X"}), "-\r\nN\r\nC\r\nP\r\nX\r\n");
}

}  // namespace
}  // namespace dalwick::common

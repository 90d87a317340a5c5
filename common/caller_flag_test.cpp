// The flag's five lines as written, and the created line written and read back.
#include "common/caller_flag.h"

#include <gtest/gtest.h>

namespace dalwick::common {
namespace {

// Pins the exact text of a written flag, takes a creation line through the formatter and back
// through the parser, and feeds the parser near misses it must refuse.
TEST(FormatCallerFlag, FiveLinesWithCrLf) {
  EXPECT_EQ(FormatCallerFlag({"-", "N", "C", "P", "X"}), "-\r\nN\r\nC\r\nP\r\nX\r\n");
  // Empty comments still leave a bare CR LF as the fifth line.
  EXPECT_EQ(FormatCallerFlag({SeparatorLine(), "N", "C", "P", ""}),
            std::string(79, '-') + "\r\nN\r\nC\r\nP\r\n\r\n");
}

TEST(CreatedLine, WrittenAndReadBack) {
  const std::string line = FormatCreatedLine({.date = "03-07-1994", .time = "21:05:33"});
  EXPECT_EQ(line, "Flag Was Created On: 03-07-1994 At: 21:05:33.");
  const auto created = ParseCreatedLine(line);
  // Ends the test on an empty result, since the lines below dereference it.
  ASSERT_TRUE(created);
  EXPECT_EQ(created->date, "03-07-1994");
  EXPECT_EQ(created->time, "21:05:33");
}

TEST(CreatedLine, AnyOtherLineIsNoDate) {
  // Lines of the wrong length, such as the 44 characters without a full stop, fail on size;
  // 45-character ones, such as the date with slashes, fall to the literal or digit checks.
  for (const char* line : {
           "",
           "Created",
           "Flag Was Created On: 03-07-1994 At: 21:05:33",    // no full stop
           "Flag Was Created On: 03-07-1994 At: 21:05:33..",  // one too many
           "Flag Was Created On: 3-07-1994 At: 21:05:33.",    // the width DOS writes
           "Flag Was Created On: 03/07/1994 At: 21:05:33.",
           "Flag Was Created On: 03-07-1994 at: 21:05:33.",
           "Flag Was Created On: 03-07-1994 At: 21-05-33.",
           "Flag Was Created On: 03-07-19x4 At: 21:05:33.",
           "flag was created on: 03-07-1994 At: 21:05:33.",
       }) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(ParseCreatedLine(line));
  }
}

}  // namespace
}  // namespace dalwick::common

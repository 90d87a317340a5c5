// The last occurrence of a text, found by searching the reversed texts.
#include "common/last_occurrence.h"

#include <gtest/gtest.h>

namespace dalwick::common {
namespace {

// Both tests run tables of inputs against expected results, covering empty, absent, overlapping
// and whole-text matches.
TEST(ReverseInstrTest, LastOccurrence) {
  struct Case {
    std::string text, find;
    int position;
  } cases[] = {
      {"JOHN SMITH", " ", 5},
      {"JOHN SMITH", "X", 0},
      {"C:\\BBS\\DOOR\\DALWICK.DAT", "\\", 12},
      {"\\DALWICK.DAT", "\\", 1},
      {"abcabc", "bc", 5},
      {"abcabc", "abcabc", 1},
      {"ab", "abc", 0},
      {"aaaa", "aa", 3},
      {"Smith", "smith", 0},
      {"", "x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.find);
    // For "JOHN SMITH" and a blank, the reversed text has it at 6, and 10 - 1 - 6 + 2 gives 5.
    EXPECT_EQ(ReverseInstr(c.text, c.find), c.position);
  }
}

TEST(ReverseStringTest, InPlace) {
  // The pair is bound by value, so in is a copy that can be reversed.
  for (auto [in, out] : {std::pair<std::string, std::string>{"", ""},
                         {"a", "a"},
                         {"ab", "ba"},
                         {"abc", "cba"},
                         {"DALWICK", "KCIWLAD"}}) {
    SCOPED_TRACE(in);
    ReverseString(in);
    EXPECT_EQ(in, out);
  }
}

}  // namespace
}  // namespace dalwick::common

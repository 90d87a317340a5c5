// Caller names: the door's rule over the shared table, the last word, case
// folding of code page 437 letters, and the manager's search.
#include "common/caller_name.h"

#include <gtest/gtest.h>

#include "common/caller_name_cases.h"
#include "common/text.h"

namespace dalwick::common {
namespace {

TEST(CallerNameMatcher, FirstNameAndLastWordAsWholeWordsInAnyCase) {
  for (const CallerNameCase& c : CallerNameCases()) {
    SCOPED_TRACE(c.line + " / " + c.first + " / " + c.user);
    EXPECT_EQ(CallerNameMatcher(c.first, c.user).Matches(c.line), c.names);
  }
}

TEST(CallerNameMatcher, AFullNameAloneIsTheCallerWithItsFirstWord) {
  for (const CallerNameCase& c : CallerNameCases()) {
    // Where the BBS's first name is the full name's first word, the full name alone says the same.
    const std::string trimmed = TrimBlanks(c.user);
    if (trimmed.substr(0, trimmed.find(' ')) != TrimBlanks(c.first)) continue;
    SCOPED_TRACE(c.line + " / " + c.user);
    EXPECT_EQ(CallerNameMatcher::ForFullName(c.user).Matches(c.line), c.names);
  }
}

TEST(LastWord, DropsTrailingBlanksFirst) {
  EXPECT_EQ(LastWord("John Smith"), "Smith");
  EXPECT_EQ(LastWord("Mary Ann Jones"), "Jones");
  EXPECT_EQ(LastWord("DRIFTWOOD "), "DRIFTWOOD");
  EXPECT_EQ(LastWord("Madonna"), "Madonna");
  EXPECT_EQ(LastWord("  "), "");
  EXPECT_EQ(LastWord(""), "");
}

TEST(FoldCase, CodePage437LettersToTheirCapitals) {
  EXPECT_EQ(FoldCase("zo\x89 \x81nal \x86sa \x84rla"), "ZO\x89 \x9ANAL \x8FSA \x8ERLA");
  EXPECT_EQ(FoldCase("John O'Neil-Smith 3rd"), "JOHN O'NEIL-SMITH 3RD");
}

TEST(NameSearch, TheTextAnywhereInTheNameOrTheCallerItNames) {
  struct Case {
    std::string text, line;
    bool found;
  } cases[] = {
      {"smi", "John Smith", true},
      {"smi", "Al Smithers", true},
      {"SMITH", "John Smith", true},
      {"john smith", "Smith, John", true},  // the caller the door would offer it to
      {"john smith", "John Smithers", true},
      {"john smith", "Johnny Smithers", false},
      {"\x81nal", "Zo\x89 \x81Nal", true},
      {"\x9ANAL", "Zo\x89 \x81Nal", true},
      {"zo\x89 \x81nal", "Zo\x89 \x81Nal", true},
      {"unal", "Zo\x89 \x81Nal", false},
      {"", "Anyone", true},
      {"", "", true},
      {"nobody", "John Smith", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " in " + c.line);
    EXPECT_EQ(NameSearch(c.text).Matches(c.line), c.found);
  }
}

}  // namespace
}  // namespace dalwick::common

// Tests for the first word every program answers alike.
#include "common/program_options.h"

#include <gtest/gtest.h>

#include <array>

namespace dalwick::common {
namespace {

// A sample program with a single option of its own is put through AnswerUsage, once with words
// that must be answered and once with words that must be left alone. The version text is then
// checked by its beginning and end, so the lines between may change freely.
constexpr std::array<std::string_view, 1> kOwn = {"--check"};
constexpr ProgramInfo kProgram{.name = "door", .usage = "Usage: door CONFIG\n", .ownOptions = kOwn};

TEST(AnswerUsage, HelpVersionAndUnknownOptions) {
  struct Case {
    std::string_view word;
    int exitCode;
    std::string out;
    std::string err;
  };
  // It starts with the quote that closes the word, so each row below ends with the bare word.
  const std::string unknownHint = "'\nTry 'door --help'.\n";
  const Case cases[] = {
      {"-h", 0, "Usage: door CONFIG\n", ""},
      {"--help", 0, "Usage: door CONFIG\n", ""},
      {"-V", 0, VersionText("door"), ""},
      {"--version", 0, VersionText("door"), ""},
      // Options are case-sensitive, as GNU programs have them.
      {"--HELP", 2, "", "door: unknown option '--HELP" + unknownHint},
      {"-H", 2, "", "door: unknown option '-H" + unknownHint},
      {"--chek", 2, "", "door: unknown option '--chek" + unknownHint},
      {"-x", 2, "", "door: unknown option '-x" + unknownHint},
      {"--", 2, "", "door: unknown option '--" + unknownHint},
      {"-", 2, "", "door: unknown option '-" + unknownHint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    const std::optional<UsageAnswer> answer = AnswerUsage(kProgram, c.word);
    // This stops the test before the lines below reach into an empty answer.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->exitCode, c.exitCode);
    EXPECT_EQ(answer->out, c.out);
    EXPECT_EQ(answer->err, c.err);
  }
}

// "--check" is let through only because kOwn lists it; the others do not begin with "-".
TEST(AnswerUsage, LeavesTheProgramsOwnWordsToIt) {
  // A BBS's command line ("DALWICK.CFG /4"), a subcommand, an own option.
  for (std::string_view word : {"DALWICK.CFG", "/4", "attach", "LOCAL", "--check", ""}) {
    SCOPED_TRACE(word);
    EXPECT_FALSE(AnswerUsage(kProgram, word).has_value());
  }
}

TEST(VersionText, IsTheGnuForm) {
  const std::string text = VersionText("door");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(text.rfind(std::string("door (Dalwick) ") + DALWICK_VERSION + "\nLicense MIT: ", 0), 0u)
      << text;
  EXPECT_TRUE(text.ends_with("There is NO WARRANTY, to the extent permitted by law.\n")) << text;
}

}  // namespace
}  // namespace dalwick::common

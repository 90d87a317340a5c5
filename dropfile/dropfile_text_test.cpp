// Tests for splitting drop-file text into lines and joining it back.
#include "dropfile/dropfile_text.h"

#include <gtest/gtest.h>

namespace dalwick::dropfile {
namespace {

TEST(SplitLines, TakesEveryLineEndAndAFinalLineWithoutOne) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
    std::vector<std::string> ends;
  } cases[] = {
      {"empty file", "", {}, {}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}, {"\r\n", "\r\n"}},
      {"bare LF", "a\nb\n", {"a", "b"}, {"\n", "\n"}},
      {"lone CR", "a\rb\r", {"a", "b"}, {"\r", "\r"}},
      {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}, {"\r\n", "\n", "\r", ""}},
      {"final line without end", "a\r\nb", {"a", "b"}, {"\r\n", ""}},
      {"empty lines kept", "\r\n\n\r", {"", "", ""}, {"\r\n", "\n", "\r"}},
      {"CR CR LF is a lone CR then CR LF", "a\r\r\n", {"a", ""}, {"\r", "\r\n"}},
      {"NUL and high bytes stay",
       std::string("x\0\x81\xFF", 4) + "\n",
       {std::string("x\0\x81\xFF", 4)},
       {"\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLines split = SplitLines(c.bytes);
    EXPECT_EQ(split.lines, c.lines);
    EXPECT_EQ(split.ends, c.ends);
    EXPECT_EQ(JoinLines(split.lines, split.ends), c.bytes) << "joined back unchanged";
  }
}

TEST(SplitLines, KeepsALongLineWhole) {
  const std::string longLine(100000, 'x');
  const TextLines split = SplitLines(longLine + "\r\nend");
  ASSERT_EQ(split.lines.size(), 2u);
  EXPECT_EQ(split.lines[0], longLine);
}

TEST(LineEndStyle, IsTheMostFrequentEndAndCrLfWhenUnsure) {
  EXPECT_EQ(LineEndStyle({}), "\r\n");
  EXPECT_EQ(LineEndStyle({""}), "\r\n");
  EXPECT_EQ(LineEndStyle({"\n", "\n", "\r\n"}), "\n");
  EXPECT_EQ(LineEndStyle({"\n", "\r\n"}), "\r\n");
  EXPECT_EQ(LineEndStyle({"\r", "\r", "\n"}), "\r");
}

TEST(JoinLines, GivesNewLinesTheFilesStyle) {
  // Two lines read with LF; the writer adds a third and a fourth.
  EXPECT_EQ(JoinLines({"a", "b", "c", "d"}, {"\n", "\n"}), "a\nb\nc\nd\n");
  // A file created by the door, or one with no line ends at all, gets CR LF.
  EXPECT_EQ(JoinLines({"a", "b"}, {}), "a\r\nb\r\n");
  // The last line of the file had no end: the last line written has none either.
  EXPECT_EQ(JoinLines({"a", "b", "c"}, {"\n", ""}), "a\nb\nc");
  // Fewer lines written than read: each keeps its own end.
  EXPECT_EQ(JoinLines({"a"}, {"\r", "\n", "\n"}), "a\r");
}

TEST(TrimBlanks, RemovesBlanksOnlyAtTheEnds) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(TrimBlanks("\ta\t"), "\ta\t");
  EXPECT_EQ(UpperCase("rip\x81x"), "RIP\x81X");
}

}  // namespace
}  // namespace dalwick::dropfile

// Tests for code page 437 to Unicode and UTF-8.
#include "common/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace dalwick::common {
namespace {

// Checks the code page tables against hand-picked glyphs and then by sweeping the codes for
// properties that must hold throughout: distinct characters, a working way back from Unicode, and
// case folding that settles in one step. The UTF-8 encoder is tested by itself and also serves as
// the reference for the per-byte UTF-8 strings.
TEST(Cp437ToUtf8, ShowsTheScreenGlyphs) {
  struct Case {
    std::uint8_t code;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "},      {0x01, "\u263A"}, {0x02, "\u263B"}, {0x03, "\u2665"}, {0x07, "\u2022"},
      {0x0D, "\u266A"}, {0x1A, "\u2192"}, {0x1B, "\u2190"}, {0x1F, "\u25BC"}, {0x20, " "},
      {0x41, "A"},      {0x7E, "~"},      {0x7F, "\u2302"}, {0x80, "\u00C7"}, {0x9B, "\u00A2"},
      {0x9E, "\u20A7"}, {0xB0, "\u2591"}, {0xB3, "\u2502"}, {0xBA, "\u2551"}, {0xBB, "\u2557"},
      {0xBC, "\u255D"}, {0xC4, "\u2500"}, {0xC8, "\u255A"}, {0xC9, "\u2554"}, {0xCD, "\u2550"},
      {0xDB, "\u2588"}, {0xDC, "\u2584"}, {0xDF, "\u2580"}, {0xE0, "\u03B1"}, {0xE1, "\u00DF"},
      {0xE6, "\u00B5"}, {0xF9, "\u2219"}, {0xFA, "\u00B7"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    // The cast makes the trace print a number; a uint8_t would be streamed as a character.
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(Cp437ToUtf8(c.code), c.utf8);
  }
}

TEST(Cp437ToUtf8, EveryCodeIsOneValidCharacterAndAllDiffer) {
  std::set<char32_t> seen;
  // Code 0 is left out because it shows as a blank, just like 0x20, and would fail the test for
  // distinct characters.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(seen.insert(cp).second) << "two codes show the same character";
    EXPECT_EQ(Cp437ToUtf8(static_cast<std::uint8_t>(code)), EncodeUtf8(cp));
    EXPECT_GE(cp, 0x20u) << "a control character would act on the terminal";
  }
}

TEST(UnicodeToCp437, FindsEachCodeBack) {
  // Starts at 1 because the blank that code 0 shows maps back to 0x20.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(code))), code);
  }
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign is not in the set
}

TEST(EncodeUtf8, EncodesEachLength) {
  EXPECT_EQ(EncodeUtf8(U'A'), "A");
  // Two bytes: 0xE9 splits into 00011 and 101001, giving 0xC0 + 0x03 and 0x80 + 0x29.
  EXPECT_EQ(EncodeUtf8(U'\u00E9'), "\xC3\xA9");
  EXPECT_EQ(EncodeUtf8(U'\u2554'), "\xE2\x95\x94");
  EXPECT_EQ(EncodeUtf8(U'\U0001F600'), "\xF0\x9F\x98\x80");
  // A surrogate and a value above 0x10FFFF are not encodable characters, so both give the three
  // bytes of U+FFFD.
  EXPECT_EQ(EncodeUtf8(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(EncodeUtf8(0x110000), "\xEF\xBF\xBD");
}

TEST(Cp437TextToUtf8, ConvertsEachByte) {
  EXPECT_EQ(Cp437TextToUtf8("\xC9\xCD\xBB Hi"), "\u2554\u2550\u2557 Hi");
  EXPECT_EQ(Cp437TextToUtf8(""), "");
}

TEST(Cp437FoldCase, PairsEachLetterWithItsCapital) {
  struct Case {
    std::uint8_t code, folded;
    bool letter;
  };
  // Includes letters that fold to themselves because they have no capital in the set, such as
  // 0x83, and symbols that are no letters, such as 0x9B.
  const Case cases[] = {
      {'a', 'A', true},    {'z', 'Z', true},    {'Q', 'Q', true},    {'0', '0', false},
      {'\'', '\'', false}, {'[', '[', false},   {0x86, 0x8F, true},  {0x8F, 0x8F, true},
      {0x94, 0x99, true},  {0x81, 0x9A, true},  {0x82, 0x90, true},  {0x87, 0x80, true},
      {0xA4, 0xA5, true},  {0x91, 0x92, true},  {0xE5, 0xE4, true},  {0xED, 0xE8, true},
      {0x83, 0x83, true},  {0xE1, 0xE1, true},  {0x9B, 0x9B, false}, {0xB0, 0xB0, false},
      {0xEC, 0xEC, false}, {0xFF, 0xFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    EXPECT_EQ(Cp437FoldCase(c.code), c.folded);
    EXPECT_EQ(IsCp437Letter(c.code), c.letter);
  }
  for (int i = 0; i < 256; ++i) {
    const auto ch = static_cast<std::uint8_t>(i);
    SCOPED_TRACE(i);
    // Folding twice must equal folding once, so a folded byte can be compared or folded again
    // without changing the outcome.
    EXPECT_EQ(Cp437FoldCase(Cp437FoldCase(ch)), Cp437FoldCase(ch));
    if (Cp437FoldCase(ch) != ch) {
      EXPECT_TRUE(IsCp437Letter(ch) && IsCp437Letter(Cp437FoldCase(ch)));
    }
  }
}

}  // namespace
}  // namespace dalwick::common

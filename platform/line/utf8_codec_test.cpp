// A UTF-8 caller: the door's code page 437 out, the terminal's UTF-8 in.
#include "platform/line/utf8_codec.h"

#include <gtest/gtest.h>

#include "common/cp437.h"

namespace dalwick::platform {
namespace {

using namespace std::literals;

// The s suffix makes the literals std::string, so the embedded \0 and what follows it are compared
// too; a plain literal would end there.
TEST(Cp437ToUtf8Terminal, KeepsControlCodesAndEscapesAndDrawsTheUpperHalf) {
  EXPECT_EQ(Cp437ToUtf8Terminal("\x1B[1;33m\xC9\xCD\xBB\r\n\x07\b\0A\x82\xFF"s),
            "\x1B[1;33m\u2554\u2550\u2557\r\n\x07\b\0A\u00E9\u00A0"s);
}

// Codes 0..127 cross as single bytes and the upper half as multi-byte characters, so this holds
// only while no two upper codes share a character.
TEST(Utf8Decoder, EveryCodeRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  Utf8Decoder decoder;
  EXPECT_EQ(decoder.Decode(Cp437ToUtf8Terminal(all)), all);
  EXPECT_FALSE(decoder.pending());
}

TEST(Utf8Decoder, DropsWhatHasNoCodePage437Form) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  // Literals are split where a hex escape meets a letter that is also a hex digit: "\xAFb" would
  // read as one escape.
  const Case cases[] = {
      {"e acute is 0x82", "\u00E9", "\x82"},
      {"a euro sign has no form", "a\u20ACb", "ab"},
      {"an emoji has none", "a\U0001F600b", "ab"},
      {"a smiley is not Ctrl-A", "\u263A", ""},
      {"overlong slash",
       "a\xC0\xAF"
       "b",
       "ab"},
      {"overlong three-byte", "\xE0\x80\xAF", ""},
      {"surrogate", "\xED\xA0\x80", ""},
      {"stray continuation",
       "a\x80\xBF"
       "b",
       "ab"},
      {"cut short by ASCII",
       "\xE2\x95"
       "A",
       "A"},
      {"cut short by a new character", "\xE2\xC3\xA9", "\x82"},
      {"beyond Unicode", "\xF4\x90\x80\x80\xF5\x80", ""},
      {"escape sequence of a key", "\x1B[A", "\x1B[A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new decoder for each case, so that an unfinished sequence cannot reach the next one.
    Utf8Decoder decoder;
    EXPECT_EQ(decoder.Decode(c.in), c.out);
  }
}

TEST(Utf8Decoder, PutsACharacterSplitAcrossReadsTogether) {
  const std::string in = "x\u2554\u00E9\u2588y";
  // Both ends are included, so an empty first or second read is covered as well.
  for (std::size_t cut = 0; cut <= in.size(); ++cut) {
    Utf8Decoder decoder;
    std::string out = decoder.Decode(in.substr(0, cut));
    out += decoder.Decode(in.substr(cut));
    EXPECT_EQ(out, "x\xC9\x82\xDBy") << cut;
  }
  Utf8Decoder decoder;
  // E2 asks for two continuation bytes and 95 is the first, so one is still owed.
  EXPECT_EQ(decoder.Decode("\xE2\x95"), "");
  EXPECT_TRUE(decoder.pending());
}

}  // namespace
}  // namespace dalwick::platform

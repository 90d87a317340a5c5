// Code page 437, the character set of the screen and the caller's line, as Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dalwick::common {

/// The Unicode character a code page 437 byte shows as on the PC screen
/// (codes 1..31 and 127 as their screen glyphs, 0 as a blank).
char32_t Cp437ToUnicode(std::uint8_t ch);

/// The same character encoded in UTF-8.
std::string_view Cp437ToUtf8(std::uint8_t ch);

/// Code page 437 text as UTF-8, character by character.
std::string Cp437TextToUtf8(std::string_view text);

/// The code page 437 byte that shows a Unicode character, if there is one.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

/// The UTF-8 encoding of a Unicode code point (U+FFFD for one out of range).
std::string EncodeUtf8(char32_t codePoint);

/// Whether a code page 437 byte is a letter: A to Z, a to z, and the
/// accented and Greek letters of codes 128 and above.
bool IsCp437Letter(std::uint8_t ch);

/// The byte that stands for `ch` when texts are compared without regard to
/// case: a lower-case letter whose capital is in code page 437 becomes that
/// capital ("a" is "A", "\x86" (å) is "\x8F" (Å)); every other byte is itself.
std::uint8_t Cp437FoldCase(std::uint8_t ch);

}  // namespace dalwick::common

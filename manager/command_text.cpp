// Texts between dalwadd's command line (UTF-8) and DALWICK.DAT (code page 437).
#include "manager/command_text.h"

#include <algorithm>
#include <cstdint>

#include "common/cp437.h"
#include "platform/line/utf8_codec.h"

namespace dalwick::manager {
namespace {

// The next character of strict UTF-8 (no overlong forms, no surrogates),
// moving `at` past it; nothing for a byte sequence that is not one.
std::optional<char32_t> NextCharacter(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  int extra;
  char32_t cp;
  if (lead < 0x80) {
    ++at;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (at + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const std::uint8_t next = byte(at + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  at += static_cast<std::size_t>(extra) + 1;
  return cp;
}

}  // namespace

FileText ToFileText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  bool lacking = false;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> cp = NextCharacter(utf8, at);
    if (!cp) return {.problem = "is not valid UTF-8"};
    const std::optional<std::uint8_t> code = common::UnicodeToCp437(*cp);
    // The glyphs the PC draws for control codes would be control codes in the file.
    if (!code || (*cp >= 0x80 && (*code < 32 || *code == 127))) {
      lacking = true;
      continue;
    }
    out += static_cast<char>(*code);
  }
  if (lacking) return {.problem = "has a character that code page 437 lacks"};
  return {.text = std::move(out)};
}

bool HasControlCharacters(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 32 || u == 127;
  });
}

std::string Column(std::string_view cp437) {
  std::string out = platform::Cp437ToUtf8Terminal(cp437);
  std::replace(out.begin(), out.end(), '\t', ' ');
  return out;
}

}  // namespace dalwick::manager

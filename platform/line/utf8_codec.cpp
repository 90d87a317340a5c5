// A caller's UTF-8 terminal.
#include "platform/line/utf8_codec.h"

#include "common/cp437.h"

namespace dalwick::platform {

std::string Cp437ToUtf8Terminal(std::string_view cp437) {
  // A code page character is at most three bytes of UTF-8: the room is made
  // once and filled in place.
  std::string out(cp437.size() * 3, '\0');
  char* to = out.data();
  for (const char c : cp437) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80) {
      *to++ = c;
      continue;
    }
    const std::string_view utf8 = common::Cp437ToUtf8(byte);
    for (const char u : utf8) *to++ = u;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

void Utf8Decoder::Finish(std::string& out) {
  needed_ = 0;
  const char32_t cp = codePoint_;
  if (cp < smallest_ || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return;
  // Codes below 128 arrive as single bytes; a multi-byte character is one of
  // the PC's upper 128 or nothing (a smiley is not a Ctrl-A).
  const auto byte = common::UnicodeToCp437(cp);
  if (byte && *byte >= 0x80) out += static_cast<char>(*byte);
}

std::string Utf8Decoder::Decode(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(utf8[i]);
    if (needed_ > 0) {
      if ((byte & 0xC0) == 0x80) {
        codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
        if (--needed_ == 0) Finish(out);
        continue;
      }
      // Cut short: the broken character goes, the byte starts afresh.
      needed_ = 0;
    }
    if (byte < 0x80) {
      out += static_cast<char>(byte);
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      codePoint_ = byte & 0x1F;
      smallest_ = 0x80;
      needed_ = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      codePoint_ = byte & 0x0F;
      smallest_ = 0x800;
      needed_ = 2;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      codePoint_ = byte & 0x07;
      smallest_ = 0x10000;
      needed_ = 3;
    }
    // Anything else (a stray continuation, C0, C1, F5..FF) is no UTF-8.
  }
  return out;
}

std::string Utf8Terminal::Send(std::string_view bytes) {
  return transfer_ ? std::string(bytes) : Cp437ToUtf8Terminal(bytes);
}

LineReceived Utf8Terminal::Receive(std::string_view bytes, std::chrono::milliseconds) {
  return {.data = transfer_ ? std::string(bytes) : decoder_.Decode(bytes), .replies = {}};
}

}  // namespace dalwick::platform

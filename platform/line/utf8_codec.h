// A caller's UTF-8 terminal: the door's code page 437 bytes as UTF-8 on the
// way out, the terminal's UTF-8 as code page 437 keys on the way in. Bytes in,
// bytes out: the codec does no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/line/line_filter.h"

namespace dalwick::platform {

/// The door's bytes as a UTF-8 terminal shows them: ASCII and control codes
/// (so every escape sequence) as they are, codes 128..255 as the characters
/// the PC draws for them.
std::string Cp437ToUtf8Terminal(std::string_view cp437);

/// Puts the terminal's UTF-8 together, across reads, into code page 437 keys.
/// A character with no code page 437 form, a glyph that would be a control
/// code, and bytes that are not UTF-8 are dropped.
class Utf8Decoder {
 public:
  std::string Decode(std::string_view utf8);
  /// True while part of a character waits for the rest.
  bool pending() const { return needed_ > 0; }

 private:
  void Finish(std::string& out);

  char32_t codePoint_ = 0;
  char32_t smallest_ = 0;  // below this the sequence was overlong
  int needed_ = 0;
};

/// The codec as a filter on the caller's line: the door's bytes to UTF-8,
/// the terminal's UTF-8 to keys; a transfer passes untouched.
class Utf8Terminal : public LineFilter {
 public:
  std::string Send(std::string_view bytes) override;
  LineReceived Receive(std::string_view bytes, std::chrono::milliseconds now) override;
  void SetTransfer(bool on) override { transfer_ = on; }
  bool ChangesTransfers() const override { return false; }

 private:
  Utf8Decoder decoder_;
  bool transfer_ = false;
};

}  // namespace dalwick::platform

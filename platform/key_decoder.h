// Turns the byte sequences terminals send for keys into the PC's key codes.
#pragma once

#include <deque>
#include <string>
#include <string_view>

namespace dalwick::platform {

/// Decodes what a terminal sends (xterm, the Linux console, screen, tmux,
/// PuTTY, rxvt) into PC keys: one code page 437 character, or "\0" followed
/// by the scan code of an extended key. Bytes come in with Feed; a sequence
/// that may still go on waits until more bytes come or Flush says the wait
/// is over (a lone Esc, Alt-x sent as Esc x).
class KeyDecoder {
 public:
  /// Decodes the bytes; complete keys queue up for Next.
  void Feed(std::string_view bytes);
  /// True while the start of a key sequence waits for its end.
  bool Pending() const { return !buffer_.empty(); }
  /// Takes what waits as complete: Esc alone is Esc, Esc and a letter is Alt-letter.
  void Flush();
  /// The next decoded key, or "" when none is ready.
  std::string Next();

 private:
  enum class Step { kDone, kNeedMore };
  Step DecodeFront(bool final);
  Step DecodeEscape(bool final);
  Step DecodeUtf8(bool final);
  void Emit(std::string key) { keys_.push_back(std::move(key)); }
  void EmitScan(int scanCode);

  std::string buffer_;
  std::deque<std::string> keys_;
  bool skipping_ = false;  // inside an overlong sequence, dropped up to its end
};

/// The PC scan code of Alt with a letter or digit, or 0 when there is none.
int AltScanCode(char key);

}  // namespace dalwick::platform

// Turns the byte sequences terminals send for keys into the PC's key codes.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/keys/keyboard.h"

namespace dalwick::platform {

/// Whose keys a decoder reads. The sysop's terminal sends UTF-8, DEL for
/// Backspace, LF for Enter through a line discipline and Esc with a letter
/// for Alt. The caller's line gives its bytes as they come (the line has
/// already turned UTF-8 into code page 437): only escape sequences are keys
/// there, and Esc before anything else is Esc on its own.
enum class KeySource { kSysopTerminal, kCallerLine };

/// Decodes what a terminal sends (xterm and VT100, the Linux console, screen,
/// tmux, PuTTY, rxvt, SyncTERM-style ANSI-BBS terminals) into PC keys: one
/// code page 437 character, or "\0" followed by the scan code of an extended
/// key. A control sequence is taken whole, also one that is no key (a late
/// answer to a cursor-position request), which gives nothing. A control
/// string (OSC "Esc ]", APC "Esc _", PM "Esc ^"; from the caller also DCS
/// "Esc P" and SOS "Esc X", which are Alt keys on the sysop's terminal) is
/// taken whole up to BEL or ST ("Esc \") and gives nothing. Bytes come in
/// with Feed; a sequence that may still go on waits until more bytes come or
/// Flush says the wait is over (a lone Esc, Alt-x sent as Esc x). Flush also
/// gives up a control sequence or string that never ended, so that what comes
/// after the wait is keys again; neither keeps more than a few bytes.
class KeyDecoder {
 public:
  explicit KeyDecoder(KeySource source = KeySource::kSysopTerminal) : source_(source) {}
  /// Decodes the bytes; complete keys queue up for Next.
  void Feed(std::string_view bytes);
  /// True while the start of a key sequence waits for its end.
  bool Pending() const { return !buffer_.empty() || skip_ != Skip::kNone; }
  /// Takes what waits as complete: Esc alone is Esc, Esc and a letter is
  /// Alt-letter; a sequence or string still open is given up.
  void Flush();
  /// The next decoded key, or "" when none is ready.
  std::string Next();
  /// True when a decoded key waits for Next.
  bool Ready() const { return !keys_.empty(); }
  /// How many decoded keys wait for Next.
  std::size_t KeysWaiting() const { return keys_.size(); }
  /// Forgets every byte and key not yet taken.
  void Clear();

 private:
  enum class Step { kDone, kNeedMore };
  Step DecodeFront(bool final);
  Step DecodeEscape(bool final);
  Step DecodeUtf8(bool final);
  Step SkipFront(bool final);
  void Emit(std::string key) { keys_.push_back(std::move(key)); }
  void EmitScan(Scan scan);

  KeySource source_;
  std::string buffer_;
  std::deque<std::string> keys_;
  // What is being dropped up to its end: the rest of an overlong control
  // sequence, or a control string's text.
  enum class Skip { kNone, kControlSequence, kString };
  Skip skip_ = Skip::kNone;
};

/// The PC scan code of Alt with a letter or digit, or kNone when there is none.
Scan AltScanCode(char key);

}  // namespace dalwick::platform

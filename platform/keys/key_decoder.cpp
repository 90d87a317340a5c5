// Turns terminal key sequences into PC key codes (a character, or 0 and a scan code).
#include "platform/keys/key_decoder.h"

#include <cstdint>
#include <optional>

#include "common/cp437.h"
#include "platform/keys/keyboard.h"

namespace dalwick::platform {
namespace {

constexpr char kEsc = 27;
constexpr char kBel = 7;
constexpr char kCan = 24;
constexpr char kSub = 26;
// Longest control sequence taken as a key; anything longer is noise and dropped.
constexpr std::size_t kMaxSequence = 32;

// The key of "ESC [ n ~": the VT220 numbering xterm, PuTTY, screen, tmux and
// the Linux console share (1 and 7 are Home, 4 and 8 End on different terminals).
Scan TildeKey(int n) {
  switch (n) {
    case 1:
    case 7:
      return Scan::kHome;
    case 2:
      return Scan::kInsert;
    case 3:
      return Scan::kDelete;
    case 4:
    case 8:
      return Scan::kEnd;
    case 5:
      return Scan::kPageUp;
    case 6:
      return Scan::kPageDown;
    case 11:
      return Scan::kF1;
    case 12:
      return Scan::kF2;
    case 13:
      return Scan::kF3;
    case 14:
      return Scan::kF4;
    case 15:
      return Scan::kF5;
    case 17:
      return Scan::kF6;
    case 18:
      return Scan::kF7;
    case 19:
      return Scan::kF8;
    case 20:
      return Scan::kF9;
    case 21:
      return Scan::kF10;
    case 23:
      return Scan::kF11;
    case 24:
      return Scan::kF12;
    default:
      return Scan::kNone;
  }
}

// The key of a final letter after "ESC [" or "ESC O" (cursor keys, Home, End, F1..F4).
Scan LetterKey(char final) {
  switch (final) {
    case 'A':
      return Scan::kUp;
    case 'B':
      return Scan::kDown;
    case 'C':
      return Scan::kRight;
    case 'D':
      return Scan::kLeft;
    case 'H':
      return Scan::kHome;
    case 'F':
      return Scan::kEnd;
    case 'P':
      return Scan::kF1;
    // SyncTERM and other ANSI-BBS terminals: End, Page Up, Page Down, Insert.
    case 'K':
      return Scan::kEnd;
    case 'V':
      return Scan::kPageUp;
    case 'U':
      return Scan::kPageDown;
    case '@':
      return Scan::kInsert;
    case 'Q':
      return Scan::kF2;
    case 'R':
      return Scan::kF3;
    case 'S':
      return Scan::kF4;
    default:
      return Scan::kNone;
  }
}

// The first number of a parameter list ("13;2" gives 13), -1 when there is none.
int FirstParam(std::string_view params) {
  int value = -1;
  for (char c : params) {
    if (c < '0' || c > '9') break;
    value = (value < 0 ? 0 : value * 10) + (c - '0');
    if (value > 9999) return -1;
  }
  return value;
}

}  // namespace

Scan AltScanCode(char key) {
  // The keyboard's rows from Q (16), A (30) and Z (44), and the digit row
  // from 1 (120) on.
  static constexpr char kRows[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
  const auto code = [](int n) { return static_cast<Scan>(n); };
  if (key >= 'A' && key <= 'Z') key = static_cast<char>(key - 'A' + 'a');
  if (key >= 'a' && key <= 'z') {
    for (std::size_t i = 0; i < sizeof(kRows) - 1; ++i) {
      if (kRows[i] == key) return code(16 + static_cast<int>(i));
    }
  }
  if (key >= '1' && key <= '9') return code(120 + (key - '1'));
  if (key == '0') return code(129);
  if (key == '-') return code(130);
  if (key == '=') return code(131);
  return Scan::kNone;
}

void KeyDecoder::Feed(std::string_view bytes) {
  buffer_.append(bytes);
  while (!buffer_.empty() && DecodeFront(false) == Step::kDone) {
  }
}

void KeyDecoder::Flush() {
  while (!buffer_.empty()) DecodeFront(true);
  // The wait is over: a sequence or string that never ended is given up, and
  // what comes next is read afresh.
  skip_ = Skip::kNone;
}

void KeyDecoder::Clear() {
  buffer_.clear();
  keys_.clear();
  skip_ = Skip::kNone;
}

std::string KeyDecoder::Next() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

void KeyDecoder::EmitScan(Scan scan) {
  Emit(ExtendedKey(scan));
}

KeyDecoder::Step KeyDecoder::SkipFront(bool final) {
  const auto byte = static_cast<std::uint8_t>(buffer_[0]);
  if (skip_ == Skip::kControlSequence) {
    // The rest of an overlong sequence, up to its final byte; anything that
    // cannot stand in a sequence ends it and is read as it stands.
    if (byte == kEsc || byte < 0x20 || byte > 0x7E) {
      skip_ = Skip::kNone;
      return Step::kDone;
    }
    if (byte >= 0x40) skip_ = Skip::kNone;
    buffer_.erase(0, 1);
    return Step::kDone;
  }
  // A control string's text, up to BEL or ST. CAN and SUB cancel it, as on a
  // VT terminal; Esc before anything but "\" ends it and starts what follows.
  if (byte == kEsc) {
    if (buffer_.size() < 2) {
      if (!final) return Step::kNeedMore;
      buffer_.clear();  // half a string terminator
      skip_ = Skip::kNone;
      return Step::kDone;
    }
    skip_ = Skip::kNone;
    if (buffer_[1] == '\\') buffer_.erase(0, 2);
    return Step::kDone;
  }
  if (byte == kBel || byte == kCan || byte == kSub) skip_ = Skip::kNone;
  buffer_.erase(0, 1);
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::DecodeFront(bool final) {
  if (skip_ != Skip::kNone) return SkipFront(final);
  const auto byte = static_cast<std::uint8_t>(buffer_[0]);
  if (byte == kEsc) return DecodeEscape(final);
  if (source_ == KeySource::kCallerLine) {
    // Every other byte from the caller is a key as it stands, NUL included.
    Emit(std::string(1, static_cast<char>(byte)));
    buffer_.erase(0, 1);
    return Step::kDone;
  }
  if (byte >= 0x80) return DecodeUtf8(final);
  if (byte == 0x7F) {
    Emit("\x08");  // most terminals send DEL for the Backspace key
  } else if (byte == 0) {
    EmitScan(Scan::kCtrlAt);  // a lone zero would read as the start of an extended key
  } else if (byte == '\n') {
    Emit("\r");  // Enter through a line discipline that turns CR into LF
  } else {
    Emit(std::string(1, static_cast<char>(byte)));
  }
  buffer_.erase(0, 1);
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::DecodeEscape(bool final) {
  if (buffer_.size() < 2) {
    if (!final) return Step::kNeedMore;
    Emit(std::string(1, kEsc));
    buffer_.clear();
    return Step::kDone;
  }
  const char second = buffer_[1];
  if (second == '[' || second == 'O') {
    // "ESC [" starts a control sequence and "ESC O" a single-shift one; the
    // Linux console sends F1..F5 as "ESC [ [ A".."ESC [ [ E".
    std::size_t i = 2;
    std::string_view params;
    char last = 0;
    if (second == '[' && buffer_.size() > 2 && buffer_[2] == '[') {
      if (buffer_.size() < 4) {
        if (!final) return Step::kNeedMore;
        buffer_.clear();
        return Step::kDone;
      }
      const char letter = buffer_[3];
      buffer_.erase(0, 4);
      if (letter >= 'A' && letter <= 'E') {
        EmitScan(static_cast<Scan>(static_cast<int>(Scan::kF1) + (letter - 'A')));
      }
      return Step::kDone;
    }
    while (i < buffer_.size()) {
      const auto c = static_cast<std::uint8_t>(buffer_[i]);
      if (c >= 0x40 && c <= 0x7E) {
        last = static_cast<char>(c);
        break;
      }
      if (i >= kMaxSequence) {
        buffer_.erase(0, i);
        skip_ = Skip::kControlSequence;
        return Step::kDone;
      }
      if (c < 0x20 || c > 0x3F) {
        // Not a key sequence after all: drop what came so far, keep the byte.
        buffer_.erase(0, i);
        return Step::kDone;
      }
      ++i;
    }
    if (last == 0) {
      if (!final) return Step::kNeedMore;
      if (buffer_.size() == 2) {
        // Esc then "[" or "O" typed by hand: Alt-O for the letter, Esc and "[" otherwise.
        // From the caller it is a sequence that stopped half way: Esc alone.
        if (source_ == KeySource::kCallerLine) {
          Emit(std::string(1, kEsc));
        } else if (second == 'O') {
          EmitScan(AltScanCode('O'));
        } else {
          Emit(std::string(1, kEsc));
          Emit("[");
        }
      }
      buffer_.clear();
      return Step::kDone;
    }
    params = std::string_view(buffer_).substr(2, i - 2);
    const bool plain = params.find_first_not_of("0123456789;") == std::string_view::npos;
    Scan scan = Scan::kNone;
    if (plain) {
      if (last == '~' && second == '[') {
        scan = TildeKey(FirstParam(params));
      } else if (last == 'Z' && second == '[') {
        scan = Scan::kShiftTab;
      } else {
        // Modified keys ("ESC [ 1 ; 5 A") count as the key itself.
        scan = LetterKey(last);
      }
    }
    std::string keypad;
    if (second == 'O' && params.empty()) {
      // The numeric keypad in application mode.
      if (last == 'M')
        keypad = "\r";
      else if (last >= 'p' && last <= 'y')
        keypad = std::string(1, static_cast<char>('0' + (last - 'p')));
      else if (last == 'j')
        keypad = "*";
      else if (last == 'k')
        keypad = "+";
      else if (last == 'm')
        keypad = "-";
      else if (last == 'n')
        keypad = ".";
      else if (last == 'o')
        keypad = "/";
    }
    buffer_.erase(0, i + 1);
    if (scan != Scan::kNone)
      EmitScan(scan);
    else if (!keypad.empty())
      Emit(keypad);
    return Step::kDone;
  }
  // OSC, APC and PM from either side; DCS and SOS only from the caller, since
  // the sysop's terminal sends Alt-P and Alt-X (Alt-Shift-x) as "Esc P" and "Esc X".
  const bool callerString = source_ == KeySource::kCallerLine && (second == 'P' || second == 'X');
  if (second == ']' || second == '_' || second == '^' || callerString) {
    buffer_.erase(0, 2);
    skip_ = Skip::kString;
    return Step::kDone;
  }
  const Scan alt = source_ == KeySource::kSysopTerminal ? AltScanCode(second) : Scan::kNone;
  if (alt != Scan::kNone) {
    EmitScan(alt);
    buffer_.erase(0, 2);
    return Step::kDone;
  }
  // Esc followed by something that is no key sequence: Esc, then that on its own.
  Emit(std::string(1, kEsc));
  buffer_.erase(0, 1);
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::DecodeUtf8(bool final) {
  const auto lead = static_cast<std::uint8_t>(buffer_[0]);
  std::size_t length = 0;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  }
  std::size_t i = 1;
  for (; length != 0 && i < length && i < buffer_.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(buffer_[i]);
    if ((c & 0xC0) != 0x80) break;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (length != 0 && i == buffer_.size() && i < length) {
    if (!final) return Step::kNeedMore;
    buffer_.clear();  // a character cut short
    return Step::kDone;
  }
  if (length == 0 || i < length) {
    // Not UTF-8: a terminal that sends code page 437 itself.
    Emit(std::string(1, static_cast<char>(lead)));
    buffer_.erase(0, 1);
    return Step::kDone;
  }
  buffer_.erase(0, length);
  if (const std::optional<std::uint8_t> ch = common::UnicodeToCp437(cp); ch && *ch >= 0x20) {
    Emit(std::string(1, static_cast<char>(*ch)));
  }
  return Step::kDone;
}

}  // namespace dalwick::platform

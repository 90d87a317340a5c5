// The sysop's local keyboard, read without waiting, in PC key codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dalwick::platform {

/// The PC's scan codes of the extended keys the key decoders give. Alt with a
/// letter or a digit has the code of the key's place on the keyboard
/// (AltScanCode); two of them are named, as the sysop's keys use them.
enum class Scan : std::uint8_t {
  kNone = 0,
  kCtrlAt = 3,  // Ctrl-@ (Ctrl-Space)
  kShiftTab = 15,
  kAltX = 45,
  kAltN = 49,
  kF1 = 59,
  kF2 = 60,
  kF3 = 61,
  kF4 = 62,
  kF5 = 63,
  kF6 = 64,
  kF7 = 65,
  kF8 = 66,
  kF9 = 67,
  kF10 = 68,
  kHome = 71,
  kUp = 72,
  kPageUp = 73,
  kLeft = 75,
  kRight = 77,
  kEnd = 79,
  kDown = 80,
  kPageDown = 81,
  kInsert = 82,
  kDelete = 83,
  kF11 = 133,
  kF12 = 134,
};

/// A key as the BIOS gives it: a character (no scan code), or an extended
/// key's scan code (the character 0).
struct Key {
  Scan scan = Scan::kNone;
  char ch = 0;
  bool operator==(const Key&) const = default;
};

/// The key a Keyboard's text stands for: "" none, one character, or "\0"
/// followed by the scan code.
constexpr Key KeyOf(std::string_view text) {
  if (text.size() >= 2 && text[0] == '\0') {
    return {.scan = static_cast<Scan>(static_cast<unsigned char>(text[1]))};
  }
  return {.ch = text.empty() ? '\0' : text[0]};
}

/// The text of an extended key as a Keyboard gives it: "\0" and the scan code.
std::string ExtendedKey(Scan scan);

/// A keyboard read the way the BIOS was read: "" when no key waits, one
/// character, or "\0" followed by the scan code for an extended key.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual std::string ReadKey() = 0;
  /// A descriptor that becomes readable when a key waits; -1 if none.
  virtual int WaitHandle() const = 0;
  /// True when no key will ever come: no terminal, or it has hung up.
  virtual bool HungUp() const { return false; }
};

/// No keyboard at all (a door with no console).
class NoKeyboard : public Keyboard {
 public:
  std::string ReadKey() override;
  int WaitHandle() const override;
  bool HungUp() const override;
};

}  // namespace dalwick::platform

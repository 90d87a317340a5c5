// The sysop's local keyboard, read without waiting, in PC key codes.
#pragma once

#include <string>

namespace dalwick::platform {

/// PC scan codes of the extended keys the programs use.
namespace scan {
inline constexpr int kAltX = 45, kAltN = 49, kF3 = 61, kF4 = 62, kF5 = 63, kF7 = 65, kF8 = 66,
                     kF9 = 67, kF10 = 68, kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kDown = 80;
}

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
  std::string ReadKey() override { return {}; }
  int WaitHandle() const override { return -1; }
  bool HungUp() const override { return true; }
};

}  // namespace dalwick::platform

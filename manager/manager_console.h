// The manager's ordinary console output and line entry: cursor, colour, print,
// read a line with echo, clear the screen, wait.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/text.h"
#include "manager/video.h"
#include "platform/base/clock.h"
#include "platform/keys/keyboard.h"
#include "platform/line/waiter.h"
#include "platform/screen/screen.h"

namespace dalwick::manager {

/// How long line entry sleeps between looks at the keyboard when no key waits.
inline constexpr std::chrono::milliseconds kKeyWait{500};

/// Ctrl-C at an entry ends the program at once (the terminal is read raw), with this exit code.
inline constexpr std::uint8_t kCtrlC = 3;
inline constexpr int kInterruptedExit = 130;

/// Cursor-based output in the console colour and line entry at the cursor.
/// Direct screen writes ignore it and it ignores their attributes.
class ManagerConsole {
 public:
  ManagerConsole(platform::CellScreen& screen, platform::Keyboard& keyboard,
                 platform::InputWaiter& waiter, platform::Clock& clock)
      : screen_(screen), keyboard_(keyboard), waiter_(waiter), clock_(clock) {}

  /// Cursor to (row, col).
  void Locate(int row, int col);
  /// The console colour: a foreground on a background of the first eight colours.
  void Color(common::Color foreground, common::Color background);
  /// Prints the text at the cursor, then goes to the start of the next line.
  void Print(std::string_view text);
  /// Prints the text at the cursor and stays behind it.
  void PrintOn(std::string_view text);
  /// Blanks the screen in the console colour and homes the cursor.
  void ClearScreen();

  /// Reads a single item: the line typed, leading and trailing blanks dropped.
  /// Ctrl-C throws common::ProgramExit{kInterruptedExit}.
  std::string ReadItem();
  /// Reads a whole line, taken as typed.
  std::string ReadWholeLine();

  platform::Clock& Clock() { return clock_; }

 private:
  void PutChar(std::uint8_t ch);
  void NewLine();
  std::string ReadLine();

  platform::CellScreen& screen_;
  platform::Keyboard& keyboard_;
  platform::InputWaiter& waiter_;
  platform::Clock& clock_;
  std::uint8_t attr_ = 0x07;
  bool pendingWrap_ = false;  // a character went into column 80
};

using common::TrimBlanks;
using common::UpperCase;

}  // namespace dalwick::manager

// Field input: the door's one polling loop, with the time limits it watches
// and the two pause prompts built on it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/color.h"
#include "console/console.h"

namespace dalwick::console {

using common::Color;
using common::Colors;

/// The answer a field takes. A maxLen of 0 sets no limit (wrapped lines count
/// towards it); a timeOut of 0 none. With autoEnter the field ends by itself
/// at maxLen, without it further keys are refused with a beep; without echo
/// the typing stays invisible.
struct Field {
  int maxLen = 0;
  std::chrono::seconds timeOut{0};
  Colors colors{};  // of the echoed characters
  bool autoEnter = false;
  bool echo = true;
  /// A pause prompt: the Enter that ends the sysop's shell's own pause
  /// answers it too.
  bool pause = false;
};

/// What a field shows first, with colour codes interpreted; a row or column of
/// 0 keeps the cursor's.
struct Prompt {
  std::string_view text{};
  Colors colors{};
  int row = 0;
  int col = 0;
};

/// Sets keyCode from a one- or two-character key as the keyboard gives it (a
/// character, or "\0" and an extended key's scan code) and returns it.
platform::Key KeyCode(Console& console, std::string_view key);

/// Shows the prompt and reads an answer ("-1" when the field's time-out ran
/// out), kept in state.inputResult too; watches carrier, idleness and the time
/// limit, refreshes the status line at each full and half minute and hands
/// local sysop keys on. Returns the answer.
std::string InputField(Console& console, const Field& field, const Prompt& prompt = {});

/// Ends the session when the keyboard has been idle too long (since
/// state.lastKeyTime, on the door's clock) or the caller's time is used up, and reopens the port in
/// the idle windows.
void CheckTimeLimits(Console& console);

/// " Press (ENTER) to Continue " on row 23, waiting for Enter.
void PressEnter(Console& console);

/// The prompt offering Enter or E on row 23, waiting for one key.
void PressEnterOrExit(Console& console);

}  // namespace dalwick::console

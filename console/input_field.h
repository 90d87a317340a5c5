// Field input: the door's one polling loop, with the time limits it watches
// and the two pause prompts built on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/line.h"

namespace dalwick::console {

/// Seconds since midnight on the console's clock.
std::int32_t SecondsOfDay(const Console& console);

/// Seconds from `from` to `to` (both seconds since midnight), counting across
/// midnight; 0 when the clock was set back.
std::int32_t SecondsBetween(std::int32_t from, std::int32_t to);

/// Sets keyCode from a one- or two-character key: its first two bytes as a
/// little-endian 16-bit value (an extended key gives scan code x 256).
int KeyCode(Console& console, std::string_view key);

/// The port settings of the session (port, IRQ, FOSSIL), as start-up opens it.
platform::PortSettings SessionPortSettings(const Console& console);

/// Shows the prompt and reads an answer into state.inputResult ("-1" when the
/// field's time-out ran out); watches carrier, idleness and the time limit,
/// refreshes the status line at each full and half minute and hands local
/// sysop keys on. Returns the answer.
const std::string& InputField(Console& console, int maxLen, std::int32_t timeOut, int fg, int bg,
                              int autoEnter, std::string_view prompt, int promptFg, int promptBg,
                              int row, int col, int echo);

/// Ends the session when the keyboard has been idle too long or the caller's
/// time is used up, and reopens the port in the idle windows.
void CheckTimeLimits(Console& console, std::int32_t& lastKeyTime);

/// " Press (ENTER) to Continue " on row 23, waiting for Enter.
void PressEnter(Console& console);

/// The prompt offering Enter or E on row 23, waiting for one key.
void PressEnterOrExit(Console& console);

}  // namespace dalwick::console

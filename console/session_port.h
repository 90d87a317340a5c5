// The caller's port opened with the session's settings, at start-up and when
// an idle field reopens it: the serial communications kit's OpenPort and
// ClosePort in the door's own terms, over the caller's line.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "platform/line/line.h"

namespace dalwick::console {

/// What OpenPort is given; the same settings reopen the port later.
struct PortSettings {
  int port = 0;            // 1..15 = COMn; 0 = do nothing
  int ioWord = 0;          // UART: the IRQ; FOSSIL: receives the driver's answer
  std::int32_t speed = 0;  // 0 = keep the speed the BBS set
  int flowControl = 3;     // bit 0 XON/XOFF, bit 1 RTS/CTS
  bool useFossil = false;
};

/// The FOSSIL driver's answer for "present and initialised".
inline constexpr int kFossilSignature = 0x1954;

/// The line's modes for these settings: the flow control mask and the speed.
platform::LineModes LineModesOf(const PortSettings& settings);

/// What an open answered: the in/out word (kFossilSignature when a FOSSIL
/// open succeeded; the IRQ back in UART mode) and why the line is unusable.
struct PortAnswer {
  int ioWord = 0;
  std::string failure;  // "" when the line is open and usable
};

/// Opens the visit's line (console.state.line) with `settings`.
PortAnswer OpenPort(Console& console, const PortSettings& settings);
/// Releases the port; the call stays up for the BBS.
void ClosePort(Console& console);

/// The port settings of the session (port, IRQ, FOSSIL), as start-up opens it.
PortSettings SessionPortSettings(const Console& console);

/// Opens the caller's port with the session's settings. A FOSSIL driver that
/// does not answer with its signature ends the session with the closing
/// screen after "Fossil driver not initialized!" (blinking, row 10, 5 s). In
/// UART mode a line that cannot carry a caller is shown to the sysop on row
/// 10 and on standard error, and the door ends with exit code 1.
void OpenSessionPort(Console& console);

}  // namespace dalwick::console

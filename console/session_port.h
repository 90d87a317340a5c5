// The caller's port opened with the session's settings, at start-up and when
// an idle field reopens it.
#pragma once

#include "console/console.h"
#include "platform/line/line.h"

namespace dalwick::console {

/// The port settings of the session (port, IRQ, FOSSIL), as start-up opens it.
platform::PortSettings SessionPortSettings(const Console& console);

/// Opens the caller's port with the session's settings. A FOSSIL driver that
/// does not answer with its signature ends the session with the closing
/// screen after "Fossil driver not initialized!" (blinking, row 10, 5 s).
void OpenSessionPort(Console& console);

}  // namespace dalwick::console

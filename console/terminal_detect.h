// Asking the caller's terminal what it is: ANSI (it reports the cursor
// position), RIP, and whether it shows UTF-8 or a code page.
#pragma once

#include <chrono>
#include <optional>

#include "console/console.h"

namespace dalwick::console {

/// What DetectTerminal asks.
struct DetectOptions {
  bool askRip = false;   // also the RIPscrip identification request
  bool askUtf8 = false;  // also the UTF-8 probe (only once the terminal proved ANSI)
  /// One wait for every answer together; it ends as soon as the answers are in.
  std::chrono::milliseconds limit{1000};
};

/// What the terminal answered.
struct TerminalAnswer {
  bool ansi = false;         // it reported the cursor position
  bool rip = false;          // its answer to the RIP request named RIP
  std::optional<bool> utf8;  // the probe's verdict; empty when it could not tell
};

/// Sets `ansiGraphics` (and `ripTerminal`) by asking the caller's terminal. A
/// local session is ANSI without asking. The terminal is sent the cursor
/// position request (after the RIP request when asked); a well-formed report
/// switches ANSI on, anything else, or silence until the limit, leaves the
/// session as it was. The UTF-8 probe puts one character between two cursor
/// position requests: one column moved is UTF-8, two a code page; the
/// character is erased again. What the terminal sent meanwhile is discarded.
TerminalAnswer DetectTerminal(Console& console, const DetectOptions& options = {});

}  // namespace dalwick::console

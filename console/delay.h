// Waiting whole "seconds" of 18 PC timer ticks each.
#pragma once

#include <chrono>

#include "console/console.h"
#include "platform/base/clock.h"

namespace dalwick::console {

/// The seconds Delay counts in: 18 ticks of the PC timer (18.2065 a second).
using DelaySeconds = std::chrono::duration<int, std::ratio<989, 1000>>;

/// Sleeps `length` on the clock; none or less returns at once.
void Delay(platform::Clock& clock, DelaySeconds length);

/// How often a delay looks at the caller's carrier besides waking on the line.
inline constexpr std::chrono::milliseconds kHangUpCheck{50};

/// The door's delay: what it sent the caller goes out first, then it sleeps,
/// ending early when the caller's line hangs up. What the caller types
/// meanwhile is read and kept for the next field (HoldCallerKeys).
void Delay(Console& console, DelaySeconds length);

}  // namespace dalwick::console

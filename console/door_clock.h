// The door's clock for elapsed time: minutes in the door, time-outs, the
// status line's bookkeeping. It starts at the wall clock's time of day and is
// moved on only by the monotonic clock, so a clock step (a time server, the
// end of summer time) neither ends a caller's visit nor charges for it.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace dalwick::console {

/// Starts the door's clock at the wall clock's time of day now (start-up
/// does; otherwise the first reading does).
void StartDoorClock(Console& console);

/// Milliseconds on the door's clock: since the midnight before the door's
/// clock was first read, not wrapped at later midnights.
std::int64_t DoorMilliseconds(Console& console);

/// Whole seconds on the door's clock (as DoorMilliseconds).
std::int32_t DoorSeconds(Console& console);

/// The minute of the day (0..1439) on the door's clock.
int DoorMinuteOfDay(Console& console);

}  // namespace dalwick::console

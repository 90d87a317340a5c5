// The door's clock for elapsed time, anchored once to the wall clock.
#include "console/door_clock.h"

namespace dalwick::console {

void StartDoorClock(Console& console) {
  ConsoleState& st = console.state;
  const platform::LocalTime t = console.clock.Now();
  // At 10:20:30.000 this is ((10 * 60 + 20) * 60 + 30) * 1000 = 37,230,000.
  st.clockStartOfDayMs = ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
  st.clockStartMonotonicMs = console.clock.Monotonic().count();
}

std::int64_t DoorMilliseconds(Console& console) {
  ConsoleState& st = console.state;
  // A time of day is 0 or more, so a negative start marks a clock not yet started.
  if (st.clockStartOfDayMs < 0) StartDoorClock(console);
  return st.clockStartOfDayMs + (console.clock.Monotonic().count() - st.clockStartMonotonicMs);
}

std::int32_t DoorSeconds(Console& console) {
  return static_cast<std::int32_t>(DoorMilliseconds(console) / 1000);
}

int DoorMinuteOfDay(Console& console) {
  // Past midnight the count runs on: 86,460,000 ms is minute 1441, which wraps to 1.
  return static_cast<int>(DoorMilliseconds(console) / 60000 % 1440);
}

}  // namespace dalwick::console

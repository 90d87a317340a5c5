// Waiting whole "seconds" of 18 PC timer ticks each.
#include "console/delay.h"

namespace dalwick::console {

void Delay(platform::Clock& clock, int units) {
  if (units <= 0) return;
  clock.Sleep(kDelayUnit * units);
}

void Delay(Console& console, int units) {
  console.line.Flush();
  Delay(console.clock, units);
}

}  // namespace dalwick::console

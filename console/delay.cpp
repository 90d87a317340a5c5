// Waiting whole "seconds" of 18 PC timer ticks each.
#include "console/delay.h"

#include <algorithm>

#include "console/caller_keys.h"

namespace dalwick::console {

void Delay(platform::Clock& clock, DelaySeconds length) {
  if (length.count() <= 0) return;
  clock.Sleep(length);
}

void Delay(Console& console, DelaySeconds length) {
  console.line.Flush();
  if (length.count() <= 0) return;
  // The pause ends early when the caller hangs up, so that the session's end
  // (noticed by the next field, or already under way) comes at once. It
  // reads the line meanwhile: what the caller types is kept for the next
  // field, and a line left unread would fill and hold the hang-up behind
  // it. It is watched in short steps too: a serial line's carrier drop
  // wakes no poll.
  const bool remote = !console.session.localMode;
  const std::chrono::milliseconds end =
      console.clock.Monotonic() + std::chrono::milliseconds(length);
  for (;;) {
    if (remote) {
      HoldCallerKeys(console);
      if (console.line.CarrierLost() != 0) return;
    }
    const std::chrono::milliseconds left = end - console.clock.Monotonic();
    if (left.count() <= 0) return;
    const std::chrono::milliseconds step = std::min(left, kHangUpCheck);
    if (!remote || !console.waiter.WaitForLine(step)) console.clock.Sleep(step);
  }
}

}  // namespace dalwick::console

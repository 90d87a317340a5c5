// Tests of Delay: units of 18 PC timer ticks, slept on the clock; the door's
// pause ends when the caller hangs up.
#include "console/delay.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"

namespace dalwick::console {
namespace {

TEST(Delay, SleepsEighteenTimerTicksAUnit) {
  struct Case {
    int units;
    std::chrono::milliseconds slept;
  };
  // 18 ticks of 1/18.2065 s are 0.9887 s.
  const Case cases[] = {{1, std::chrono::milliseconds(989)},
                        {3, std::chrono::milliseconds(3 * 989)},
                        {0, std::chrono::milliseconds(0)},
                        {-2, std::chrono::milliseconds(0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    testing::FakeClock clock(12, 0, 0);
    const std::int32_t ticksBefore = platform::TimerTicks(clock.Now());
    Delay(clock, c.units);
    EXPECT_EQ(clock.slept, c.slept);
    // On the PC's own tick counter: 18 ticks a unit, give or take the one in progress.
    EXPECT_NEAR(platform::TimerTicks(clock.Now()) - ticksBefore, 18 * std::max(c.units, 0), 1);
  }
}

// A caller who hangs up once the clock has run `after`.
class LineHangingUpAt : public testing::FakeLine {
 public:
  LineHangingUpAt(const testing::FakeClock& clock, std::chrono::milliseconds after)
      : clock_(clock), after_(after) {}
  int CarrierLost() override { return clock_.Monotonic() >= after_ ? 1 : 0; }

 private:
  const testing::FakeClock& clock_;
  std::chrono::milliseconds after_;
};

TEST(Delay, TheDoorsPauseEndsWhenTheCallerHangsUp) {
  struct Case {
    const char* name;
    bool local;
    std::chrono::milliseconds hangUp, sleptAtLeast, sleptAtMost;
  } cases[] = {
      {"hang-up half a second in", false, std::chrono::milliseconds(500),
       std::chrono::milliseconds(500), std::chrono::milliseconds(500) + kHangUpCheck},
      {"hung up before", false, std::chrono::milliseconds(0), std::chrono::milliseconds(0),
       std::chrono::milliseconds(0)},
      {"no caller's line in a local session", true, std::chrono::milliseconds(0), 2 * kDelayUnit,
       2 * kDelayUnit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record::CallerSession session;
    session.localMode = c.local;
    testing::FakeClock clock(12, 0, 0);
    LineHangingUpAt line(clock, c.hangUp);
    line.Type("y");
    platform::CellScreen screen;
    testing::FakeKeyboard keyboard;
    testing::FakeWaiter waiter(clock);
    Console console{session, line, screen, keyboard, clock, waiter};
    Delay(console, 2);
    EXPECT_GE(clock.slept, c.sleptAtLeast);
    EXPECT_LE(clock.slept, c.sleptAtMost);
    EXPECT_EQ(line.pending.size(), 1u) << "the caller's key stays on the line";
  }
}

}  // namespace
}  // namespace dalwick::console

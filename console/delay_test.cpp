// Tests of Delay: units of 18 PC timer ticks, slept on the clock.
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

}  // namespace
}  // namespace dalwick::console

// Tests of Delay: units of 18 PC timer ticks, slept on the clock; the door's
// pause reads the caller's line and ends when the caller hangs up.
#include "console/delay.h"

#include <sys/socket.h>

#include <thread>

#include <gtest/gtest.h>

#include "console/caller_keys.h"
#include "platform/keys/keyboard.h"
#include "platform/line/poll_waiter.h"
#include "platform/line/port_line.h"
#include "tests/support/fakes.h"
#include "tests/support/pty_pair.h"

namespace dalwick::console {
namespace {

TEST(Delay, SleepsEighteenTimerTicksASecond) {
  struct Case {
    DelaySeconds length;
    std::chrono::milliseconds slept;
  };
  // 18 ticks of 1/18.2065 s are 0.9887 s.
  const Case cases[] = {{DelaySeconds(1), std::chrono::milliseconds(989)},
                        {DelaySeconds(3), std::chrono::milliseconds(3 * 989)},
                        {DelaySeconds(0), std::chrono::milliseconds(0)},
                        {DelaySeconds(-2), std::chrono::milliseconds(0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length.count());
    testing::FakeClock clock(12, 0, 0);
    const std::int32_t ticksBefore = platform::TimerTicks(clock.Now());
    Delay(clock, c.length);
    EXPECT_EQ(clock.slept, c.slept);
    // On the PC's own tick counter: 18 ticks a second, give or take the one in progress.
    EXPECT_NEAR(platform::TimerTicks(clock.Now()) - ticksBefore, 18 * std::max(c.length.count(), 0),
                1);
  }
}

// A caller who hangs up once the clock has run `after`.
class LineHangingUpAt : public testing::FakeLine {
 public:
  LineHangingUpAt(const testing::FakeClock& clock, std::chrono::milliseconds after)
      : clock_(clock), after_(after) {}
  bool CarrierLost() override { return clock_.Monotonic() >= after_; }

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
      {"no caller's line in a local session", true, std::chrono::milliseconds(0), DelaySeconds(2),
       DelaySeconds(2)},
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
    Delay(console, DelaySeconds(2));
    EXPECT_GE(clock.slept, c.sleptAtLeast);
    EXPECT_LE(clock.slept, c.sleptAtMost);
    if (c.local) {
      EXPECT_EQ(line.pending.size(), 1u) << "a local session does not read the line";
    } else {
      EXPECT_EQ(ReadCallerKey(console), "y") << "the caller's key is kept for the next field";
    }
  }
}

TEST(Delay, KeysTypedDuringThePauseAreKeptUpToABound) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<std::string> first;  // the first keys the next field reads
    std::size_t kept;
  };
  const Case cases[] = {
      {"a few keys", "3\r", {"3", "\r"}, 2},
      {"a terminal key, taken whole", "\x1b[Ay", {std::string("\0H", 2), "y"}, 2},
      {"a window title, which is no key", "\x1b]2;t\x1b\\y", {"y"}, 1},
      {"more than a pause keeps", "Q" + std::string(5000, 'x'), {"Q", "x"}, kPauseKeptKeys},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record::CallerSession session;
    testing::FakeClock clock(12, 0, 0);
    testing::FakeLine line;
    line.Type(c.typed);
    platform::CellScreen screen;
    testing::FakeKeyboard keyboard;
    testing::FakeWaiter waiter(clock);
    Console console{session, line, screen, keyboard, clock, waiter};
    Delay(console, DelaySeconds(3));
    EXPECT_EQ(clock.slept, DelaySeconds(3));
    EXPECT_TRUE(line.pending.empty()) << "the pause left the line unread";
    EXPECT_EQ(console.state.callerKeys.KeysWaiting(), c.kept);
    for (const std::string& key : c.first) EXPECT_EQ(ReadCallerKey(console), key);
  }
}

TEST(Delay, AHangUpBehindAFloodEndsThePauseOnATcpLine) {
  // The caller sends 1 MiB and hangs up. The door's side of the connection
  // holds little, so its close (the FIN) comes only once the door has read
  // nearly all of it: a pause that read nothing would sleep its whole
  // length, the caller's last bytes and its hang-up still on their way.
  testing::FdPair tcp = testing::OpenTcpPair();
  const int small = 16 * 1024;
  ASSERT_EQ(setsockopt(tcp.first.get(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
  record::CallerSession session;
  session.comPort = 1;
  platform::PortLine line;
  line.Open(platform::ChooseLine({.line = "fd:" + std::to_string(tcp.first.get())}, {}), {});
  platform::NoKeyboard keyboard;
  platform::PollWaiter waiter(line, keyboard);
  platform::SystemClock clock;
  platform::CellScreen screen;
  Console console{session, line, screen, keyboard, clock, waiter};

  std::thread caller([&] {
    const std::string flood = "y" + std::string(1024 * 1024, '\x01');
    for (std::size_t sent = 0; sent < flood.size();) {
      const ssize_t n =
          send(tcp.second.get(), flood.data() + sent, flood.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;  // the door's side has gone (the test failed)
      sent += static_cast<std::size_t>(n);
    }
    tcp.second.Reset();
  });
  // A minute's pause: only the hang-up can end it early.
  Delay(console, DelaySeconds(60));
  const bool hungUp = line.CarrierLost() != 0;
  shutdown(tcp.first.get(), SHUT_RDWR);  // frees a caller still blocked in send
  caller.join();
  EXPECT_TRUE(hungUp) << "the pause ran its length with the hang-up unseen";
  EXPECT_EQ(ReadCallerKey(console), "y") << "the key typed before the flood is kept";
  EXPECT_EQ(console.state.callerKeys.KeysWaiting() + 1, kPauseKeptKeys);
}

}  // namespace
}  // namespace dalwick::console

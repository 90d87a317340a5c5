// The waiter on real descriptors: it wakes on input and hang-ups, sleeps out
// its limit otherwise, and never spins on a dead descriptor.
#include "platform/line/poll_waiter.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/line/port_line.h"
#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

using namespace std::literals;
using Clock = std::chrono::steady_clock;
using testing::FdPair;
using testing::OpenPipe;
using testing::OpenSocketPair;
using testing::WriteAll;

// A keyboard whose key presses arrive on a pipe.
class PipeKeyboard : public Keyboard {
 public:
  explicit PipeKeyboard(int fd) : fd_(fd) {}
  std::string ReadKey() override { return {}; }
  int WaitHandle() const override { return fd_; }

 private:
  int fd_;
};

// Waits until thread `tid` of this process sleeps in the kernel (state S), as
// a waiter does inside poll(); false if it did not within a few seconds.
bool WaitUntilAsleep(pid_t tid) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/stat";
  const auto end = Clock::now() + 10s;
  while (Clock::now() < end) {
    std::ifstream in(path);
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t name = stat.rfind(')');  // the state follows the command name
    if (name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'S') return true;
    std::this_thread::yield();
  }
  return false;
}

// How long one Wait with `limit` took.
std::chrono::milliseconds TimeWait(InputWaiter& waiter, std::chrono::milliseconds limit) {
  const auto start = Clock::now();
  waiter.Wait(limit);
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Long enough that returning before it can only mean the waiter woke.
constexpr auto kLong = 20s;

class PollWaiterTest : public ::testing::Test {
 protected:
  PollWaiterTest() {
    line.Open(ChooseLine({.line = "fd:" + std::to_string(sockets.first.get())}, {}), {});
  }
  FdPair sockets = OpenSocketPair();
  FdPair keys = OpenPipe();
  PortLine line;
  PipeKeyboard keyboard{keys.first.get()};
  PollWaiter waiter{line, keyboard};
};

TEST_F(PollWaiterTest, WakesWhenTheCallerTypes) {
  const pid_t waiting = gettid();
  std::thread caller([&] {
    EXPECT_TRUE(WaitUntilAsleep(waiting));
    WriteAll(sockets.second.get(), "x");
  });
  EXPECT_LT(TimeWait(waiter, kLong), kLong / 2);
  caller.join();
  EXPECT_EQ(line.ReadChar(), 'x');
}

TEST_F(PollWaiterTest, NeverSleepsWhileTheLineHoldsWhatTheCallerSent) {
  // The answer arrives just before the door looks for a hang-up, which reads
  // it off the socket: the socket is empty, the answer waits in the line.
  WriteAll(sockets.second.get(), "\x1B[1;1R");
  ASSERT_TRUE(testing::WaitForChar(line));
  EXPECT_LT(TimeWait(waiter, kLong), kLong / 2) << "the wait slept with the answer in hand";
  EXPECT_EQ(line.ReadChar(), 0x1B);
  EXPECT_LT(TimeWait(waiter, kLong), kLong / 2) << "and with the rest of it";
  EXPECT_EQ(testing::ReadLine(line), "[1;1R");
}

TEST_F(PollWaiterTest, WakesWhenTheSysopTypes) {
  WriteAll(keys.second.get(), "k");
  EXPECT_LT(TimeWait(waiter, kLong), kLong / 2);
}

TEST_F(PollWaiterTest, WakesOnceOnAHangUpAndThenSleepsOutItsLimit) {
  const pid_t waiting = gettid();
  std::thread caller([&] {
    EXPECT_TRUE(WaitUntilAsleep(waiting));
    sockets.second.Reset();
  });
  EXPECT_LT(TimeWait(waiter, kLong), kLong / 2);
  caller.join();
  EXPECT_EQ(line.CarrierLost(), 1);
  EXPECT_GE(TimeWait(waiter, 50ms), 50ms) << "a dead line made the input loop spin";
}

TEST_F(PollWaiterTest, ADeadKeyboardDoesNotMakeTheLoopSpin) {
  keys.second.Reset();  // the sysop's terminal went away
  EXPECT_LT(TimeWait(waiter, kLong), kLong / 2);
  EXPECT_GE(TimeWait(waiter, 50ms), 50ms);
  EXPECT_GE(TimeWait(waiter, 50ms), 50ms);
}

TEST_F(PollWaiterTest, SleepsOutTheLimitWhenNothingHappens) {
  EXPECT_GE(TimeWait(waiter, 60ms), 60ms);
}

TEST_F(PollWaiterTest, APauseWakesOnTheLineAloneAndLeavesItsBytesThere) {
  WriteAll(keys.second.get(), "k");  // the sysop's key waits for the field after the pause
  auto start = Clock::now();
  EXPECT_TRUE(waiter.WaitForLine(60ms));
  EXPECT_GE(Clock::now() - start, 60ms) << "a sysop's key ended the pause";
  WriteAll(sockets.second.get(), "typed during the pause");
  start = Clock::now();
  EXPECT_TRUE(waiter.WaitForLine(kLong));
  EXPECT_LT(Clock::now() - start, kLong / 2) << "the caller's bytes did not wake the pause";
  EXPECT_EQ(line.ReadChar(), 't');  // the waiter reads nothing itself
  line.FlushInput();
  const pid_t waiting = gettid();
  std::thread caller([&] {
    EXPECT_TRUE(WaitUntilAsleep(waiting));
    sockets.second.Reset();
  });
  start = Clock::now();
  EXPECT_TRUE(waiter.WaitForLine(kLong));
  EXPECT_LT(Clock::now() - start, kLong / 2);
  caller.join();
  EXPECT_EQ(line.CarrierLost(), 1);
}

TEST(PollWaiter, SleepsOutTheLimitWithNothingToWaitOn) {
  PortLine line;  // none opened
  NoKeyboard keyboard;
  PollWaiter waiter{line, keyboard};
  EXPECT_GE(TimeWait(waiter, 40ms), 40ms);
}

// Work that waits for a quiet moment (a viewer's frame), counted.
class QuietWork : public WaitSource {
 public:
  int WaitHandle() const override { return -1; }
  void Service() override { ++served; }
  bool WorkWaiting() const override { return waiting; }
  void Quiet() override {
    ++quiet;
    waiting = false;
  }
  bool waiting = true;
  int served = 0;
  int quiet = 0;
};

TEST_F(PollWaiterTest, WaitingWorkGoesInAQuietMomentNeverAheadOfTheCallersKeys) {
  QuietWork work;
  PollWaiter withWork{line, keyboard, &work};
  // The caller's key is there: the work waits, the key goes first.
  WriteAll(sockets.second.get(), "x");
  withWork.Wait(kLong);
  EXPECT_EQ(work.quiet, 0);
  EXPECT_EQ(work.served, 1);
  EXPECT_EQ(line.ReadChar(), 'x');
  // Nothing comes: the wait is cut short and the work done.
  EXPECT_LT(TimeWait(withWork, kLong), kLong / 2);
  EXPECT_EQ(work.quiet, 1);
  EXPECT_EQ(work.served, 2);
}

}  // namespace
}  // namespace dalwick::platform

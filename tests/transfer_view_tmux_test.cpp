// The sysop's view of a transfer on a real terminal (a private tmux server):
// while 20 MB go by Zmodem over a line paced to a few MB a second, the door's
// screen shows the file, the protocol, the bytes sent, the rate and the time
// left; the rate shown is within 20% of the rate the caller measured, and the
// file arrives whole.
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include "tests/door_end_to_end.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Copies between the caller's end of the line and the receiver until the
// receiver closes its end; the door's bytes are paced to `rate` bytes a
// second, as on a slower line. The time of the first and the last byte.
struct Paced {
  Clock::time_point first{};
  Clock::time_point last{};
};
Paced PacedRelay(int line, int receiver, double rate) {
  Paced paced;
  std::size_t moved = 0;
  char buffer[16384];
  for (;;) {
    pollfd fds[2] = {{receiver, POLLIN, 0}, {line, POLLIN, 0}};
    if (poll(fds, 2, 1000) <= 0) continue;
    if (fds[0].revents != 0) {
      const ssize_t n = read(receiver, buffer, sizeof buffer);
      if (n <= 0) return paced;
      WriteAll(line, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    if (fds[1].revents != 0) {
      const ssize_t n = read(line, buffer, sizeof buffer);
      if (n <= 0) return paced;
      const Clock::time_point now = Clock::now();
      if (moved == 0) paced.first = now;
      moved += static_cast<std::size_t>(n);
      paced.last = now;
      if (send(receiver, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return paced;
      const auto due = paced.first + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double>(moved / rate));
      std::this_thread::sleep_until(due);
    }
  }
}

// "Rate:      4,194,304 bytes/s" on the screen as a number; 0 if none.
double ShownRate(const std::string& screen) {
  std::smatch m;
  if (!std::regex_search(screen, m, std::regex("Rate: +([0-9,]+) bytes/s"))) return 0;
  std::string digits = m[1];
  digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
  return std::stod(digits);
}

TEST(TransferViewOnATerminal, ShowsTheProgressOfAZmodemSendAtTheRateMeasured) {
  constexpr std::size_t kSize = 20 * 1024 * 1024;
  constexpr double kLineRate = 5.0 * 1024 * 1024;
  DoorVisit visit(kSize);
  PtyPair line = OpenPty();
  TmuxSession::Options options;
  options.command = {BinDir() + "/dalwick", "DALWICK.CFG"};
  options.env = {{"TERM", "xterm-256color"},
                 {"LANG", "C.UTF-8"},
                 {"DALWICK_LINE", line.slavePath},
                 {"PATH", std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"}};
  options.workDir = visit.dir_.string();
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.Started());
  visit.caller_ = line.master.get();
  visit.ToTheMenu();
  visit.Type("3");
  visit.Expect("Press (ENTER) to Continue");
  visit.Type("\r");

  FdPair relay = OpenSocketPair();
  Child receiver({"rz", "-q"}, {"PATH=/usr/bin:/bin"}, visit.dir_ / "caller",
                 {{relay.second.get(), 0}, {relay.second.get(), 1}});
  relay.second.Reset();
  Paced paced;
  std::atomic<bool> done = false;
  std::thread pacer([&] {
    paced = PacedRelay(line.master.get(), relay.first.get(), kLineRate);
    done = true;
  });
  // What the sysop sees while the file goes: the last view before its end.
  std::string view;
  tmux.WaitUntil(
      [&] {
        const std::string screen = tmux.Capture();
        if (screen.find("Time left:") != std::string::npos &&
            screen.find("(100%)") == std::string::npos && ShownRate(screen) > 0) {
          view = screen;
        }
        return done.load();
      },
      seconds(60));
  pacer.join();
  EXPECT_EQ(receiver.Wait(seconds(15)), 0);
  ASSERT_FALSE(view.empty()) << tmux.Capture();
  EXPECT_NE(view.find("File:      " + (visit.dir_ / "KEY.BIN").string()), std::string::npos)
      << view;
  EXPECT_NE(view.find("Protocol:  Zmodem"), std::string::npos) << view;
  EXPECT_TRUE(
      std::regex_search(view, std::regex("Sent: +[0-9,]+ of 20,971,520 bytes \\([0-9]+%\\)")))
      << view;
  EXPECT_TRUE(std::regex_search(view, std::regex("Time left: +[0-9]+:[0-9][0-9]"))) << view;
  const double measured = kSize / std::chrono::duration<double>(paced.last - paced.first).count();
  EXPECT_NEAR(ShownRate(view), measured, 0.2 * measured) << view;
  EXPECT_TRUE(ReadFile(visit.dir_ / "caller" / "KEY.BIN") == visit.key_);
  visit.Expect("To Proceed With Download: ");
  visit.Type("Q");
  EXPECT_TRUE(tmux.WaitForExit(seconds(15)));
}

}  // namespace
}  // namespace dalwick::testing

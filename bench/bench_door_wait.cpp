// How much CPU the built door costs while a caller sits at the Y/n question:
// the bench acts as the BBS (DOOR.SYS, DALWICK.CFG, DALWICK.DAT in a temporary
// node folder) and as the caller on a pty, starts bin/dalwick, answers the
// banner, and then reads the door's run time from the kernel's accounting
// (/proc/PID/task/*/schedstat) and its context switches beside the wall time.
// Measured twice: headless (no sysop terminal) and with the sysop's terminal
// on a second pty (TERM=xterm-256color, ncurses drawing the local screen).
//
//   bench_door_wait [seconds=30]
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using namespace dalwick::harness;

// One door waiting `seconds` at the question; returns its share of one core in percent.
double WaitAtQuestion(double seconds, bool sysopTerminal) {
  TempDir node;
  WriteNode(node.path);
  WriteOneFlag(node.path, "C:\\REG\\KEY.ZIP", "Your Key");
  Pty caller;
  std::optional<Pty> sysop;
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "DALWICK_LINE=" + caller.slavePath};
  std::vector<std::pair<int, int>> fds;
  if (sysopTerminal) {
    sysop.emplace();
    env.push_back("TERM=xterm-256color");
    fds = {{sysop->slave, 0}, {sysop->slave, 1}};
  }
  const int screen = sysop ? sysop->master : -1;
  std::size_t drawnBefore = 0;
  const pid_t door = Spawn({(BinDir() / "dalwick").string(), "DALWICK.CFG"}, env, node.path, fds);

  if (!ReadUntil(caller.master, "Press (ENTER) to Continue", milliseconds(15000), screen,
                 &drawnBefore)) {
    Fail("the door never showed the banner");
  }
  WriteAll(caller.master, "\r");
  if (!ReadUntil(caller.master, "<Y/n>: ", milliseconds(15000), screen, &drawnBefore)) {
    Fail("the door never asked the question");
  }
  Drain(caller.master, milliseconds(200));
  if (screen >= 0) drawnBefore += Drain(screen, milliseconds(200));
  if (sysopTerminal && drawnBefore == 0) Fail("the door drew nothing on the sysop's terminal");

  const Usage before = Measure(door);
  std::size_t lineBytes = 0, screenBytes = 0;
  const auto end = before.at + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(seconds));
  char buffer[4096];
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    pollfd p[2] = {{caller.master, POLLIN, 0}, {screen, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<milliseconds>(end - now).count() + 1;
    if (poll(p, screen >= 0 ? 2 : 1, static_cast<int>(left)) <= 0) continue;
    if (p[0].revents & POLLIN) {
      const ssize_t got = read(caller.master, buffer, sizeof buffer);
      if (got > 0) lineBytes += static_cast<std::size_t>(got);
    }
    if (screen >= 0 && (p[1].revents & POLLIN)) {
      const ssize_t got = read(screen, buffer, sizeof buffer);
      if (got > 0) screenBytes += static_cast<std::size_t>(got);
    }
  }
  const Usage after = Measure(door);

  WriteAll(caller.master, "n");
  if (!ReadUntil(caller.master, "We Hope That You Enjoy", milliseconds(15000), screen)) {
    Fail("no farewell after \"n\"");
  }
  AwaitDoorEnd(door, screen >= 0 ? screen : caller.master);

  const double wall = std::chrono::duration<double>(after.at - before.at).count();
  const double cpu = static_cast<double>(after.runNs - before.runNs) / 1e9;
  const double share = 100.0 * cpu / wall;
  std::printf(
      "%-28s wall %6.2f s  cpu %7.3f ms  %7.4f %% of one core  "
      "%5.2f voluntary + %4.2f involuntary switches/s  (%lld timeslices; %zu bytes to the "
      "line, %zu to the sysop's terminal)\n",
      sysopTerminal ? "with the sysop's terminal" : "headless", wall, cpu * 1e3, share,
      static_cast<double>(after.voluntary - before.voluntary) / wall,
      static_cast<double>(after.involuntary - before.involuntary) / wall,
      after.timeslices - before.timeslices, lineBytes, screenBytes);
  return share;
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("bench_door_wait");
  const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
  if (seconds <= 0) Fail("usage: bench_door_wait [seconds=30]");
  std::printf("bin/dalwick waiting %.0f s at the Y/n question on a pty line\n", seconds);
  const double headless = WaitAtQuestion(seconds, false);
  const double withScreen = WaitAtQuestion(seconds, true);
  const double worst = std::max(headless, withScreen);
  std::printf("goal under 0.1 %% of one core: %s (worst %.4f %%)\n", worst < 0.1 ? "met" : "MISSED",
              worst);
  return 0;
}

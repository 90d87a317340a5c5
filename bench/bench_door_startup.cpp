// The time from the start of bin/dalwick to the first byte on the caller's
// line, against the start of a program that prints one byte (/bin/echo -n x)
// on the same kind of line: a pty, whose slave the door opens by path
// (DALWICK_LINE=/dev/pts/N) and which is echo's standard output. The bench
// acts as the BBS (DOOR.SYS, DALWICK.CFG, DALWICK.DAT in a node folder) and
// times from just before the spawn to the first byte readable on the master
// (the door's first byte is the cursor-position request that asks the
// caller's terminal what it is); the door is then killed. The door is timed
// headless and with the sysop's terminal on a second pty
// (TERM=xterm-256color); the three alternate, and the medians are compared:
// the goal is a headless door no more than 0.5 ms behind echo.
//
//   bench_door_startup [runs=51]
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using namespace dalwick::harness;

enum class Program { kEcho, kDoorHeadless, kDoorWithTerminal };

// Seconds from just before the spawn to the first byte on the caller's end.
double FirstByte(Program program, const fs::path& node) {
  Pty caller;
  std::optional<Pty> sysop;
  std::vector<std::string> argv, env = {"PATH=/usr/bin:/bin"};
  std::vector<std::pair<int, int>> fds;
  if (program == Program::kEcho) {
    argv = {"/bin/echo", "-n", "x"};
    fds = {{caller.slave, 1}};
  } else {
    argv = {(BinDir() / "dalwick").string(), "DALWICK.CFG"};
    env.push_back("DALWICK_LINE=" + caller.slavePath);
    if (program == Program::kDoorWithTerminal) {
      sysop.emplace();
      env.push_back("TERM=xterm-256color");
      fds = {{sysop->slave, 0}, {sysop->slave, 1}};
    }
  }
  const auto start = Clock::now();
  const pid_t pid = Spawn(argv, env, node, fds);
  pollfd p{caller.master, POLLIN, 0};
  const int ready = poll(&p, 1, 15000);
  const auto end = Clock::now();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (ready != 1) Fail("no byte on the line");
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("bench_door_startup");
  const int runs = argc > 1 ? std::atoi(argv[1]) : 51;
  if (runs <= 0) Fail("usage: bench_door_startup [runs=51]");
  TempDir node;
  WriteNode(node.path);
  WriteOneFlag(node.path, "C:\\REG\\KEY.ZIP", "Your Key");

  const Program programs[] = {Program::kEcho, Program::kDoorHeadless, Program::kDoorWithTerminal};
  std::vector<double> times[3];
  for (Program program : programs) FirstByte(program, node.path);  // warm the caches
  for (int run = 0; run < runs; ++run) {
    for (int i = 0; i < 3; ++i) times[i].push_back(FirstByte(programs[i], node.path));
  }
  std::printf("start to the first byte on a pty line, %d runs each\n", runs);
  const char* const names[] = {"/bin/echo -n x", "dalwick, headless", "dalwick, sysop terminal"};
  const double echo = Percentile(times[0], 0.5);
  for (int i = 0; i < 3; ++i) {
    const double median = Percentile(times[i], 0.5);
    std::printf(
        "  %-26s median %7.3f ms  p10 %7.3f ms  p90 %7.3f ms  %5.2f x echo  %+7.3f ms on echo\n",
        names[i], median * 1e3, Percentile(times[i], 0.1) * 1e3, Percentile(times[i], 0.9) * 1e3,
        median / echo, (median - echo) * 1e3);
  }
  const double more = (Percentile(times[1], 0.5) - echo) * 1e3;
  std::printf("goal no more than 0.5 ms more than echo, headless: %s (%.3f ms more)\n",
              more <= 0.5 ? "met" : "MISSED", more);
  return 0;
}

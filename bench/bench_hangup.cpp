// How soon the built door ends after the caller hangs up: the bench acts as
// the BBS (DOOR.SYS, DALWICK.CFG, DALWICK.DAT in a temporary node folder) and
// as the caller, starts bin/dalwick on a pty and on a socketpair, answers the
// banner, and hangs up (closes its end) in two places: while the door waits at
// the Y/n question, and right after "Invalid Input!" has arrived (inside the
// door's two-second pause). It reports, per place and line, the median and
// the largest time from the hang-up to the door's exit, the drop file written
// back. Target: within 100 ms.
//
//   bench_hangup [runs=9]
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using namespace dalwick::harness;

enum class Where { kQuestion, kPause };
enum class LineKind { kPty, kSocket };

// One visit: the hang-up at `where`; the time from it to the door's exit.
double HangUpToExit(LineKind kind, Where where) {
  TempDir node;
  WriteNode(node.path);
  WriteOneFlag(node.path, "C:\\REG\\KEY.ZIP", "Your Key");
  std::optional<Pty> pty;
  int sockets[2] = {-1, -1};
  int caller = -1;
  pid_t door = -1;
  const std::string program = (BinDir() / "dalwick").string();
  if (kind == LineKind::kPty) {
    pty.emplace();
    caller = pty->master;
    door = Spawn({program, "DALWICK.CFG"}, {"PATH=/usr/bin:/bin", "DALWICK_LINE=" + pty->slavePath},
                 node.path, {});
  } else {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) Fail("socketpair");
    caller = sockets[0];
    door = Spawn({program, "DALWICK.CFG"}, {"PATH=/usr/bin:/bin", "DALWICK_LINE=fd:3"}, node.path,
                 {{sockets[1], 3}});
    close(sockets[1]);
  }
  if (!ReadUntil(caller, "Press (ENTER) to Continue", milliseconds(15000))) Fail("no banner");
  WriteAll(caller, "\r");
  if (!ReadUntil(caller, "<Y/n>: ", milliseconds(15000))) Fail("no question");
  if (where == Where::kPause) {
    WriteAll(caller, "x");
    if (!ReadUntil(caller, "Invalid Input!", milliseconds(15000))) Fail("no \"Invalid Input!\"");
  } else {
    Drain(caller, milliseconds(50));
  }
  const auto hungUp = Clock::now();
  if (kind == LineKind::kPty) {
    close(pty->master);
    pty->master = -1;
  } else {
    close(sockets[0]);
  }
  const std::optional<int> status = WaitExit(door, milliseconds(15000));
  const auto end = Clock::now();
  if (status != 0) Fail("the door did not end with exit code 0 after the hang-up");
  return std::chrono::duration<double>(end - hungUp).count();
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("bench_hangup");
  const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
  if (runs <= 0) Fail("usage: bench_hangup [runs=9]");
  std::printf("hang-up to the door's exit, %d runs each (target: within 100 ms)\n", runs);
  for (const Where where : {Where::kQuestion, Where::kPause}) {
    for (const LineKind kind : {LineKind::kPty, LineKind::kSocket}) {
      std::vector<double> times;
      for (int run = 0; run < runs; ++run) times.push_back(HangUpToExit(kind, where));
      std::printf(
          "  %-38s %-10s median %7.1f ms, largest %7.1f ms\n",
          where == Where::kQuestion ? "at the Y/n question" : "inside the \"Invalid Input!\" pause",
          kind == LineKind::kPty ? "pty" : "socketpair", Median(times) * 1e3,
          *std::max_element(times.begin(), times.end()) * 1e3);
    }
  }
  return 0;
}

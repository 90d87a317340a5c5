// How soon the built door ends after the caller hangs up: the bench acts as
// the BBS (DOOR.SYS, DALWICK.CFG, DALWICK.DAT in a temporary node folder) and
// as the caller, starts bin/dalwick on a pty and on a socketpair, answers the
// banner, and hangs up (closes its end) in two places: while the door waits at
// the Y/n question, and right after "Invalid Input!" has arrived (inside the
// door's two-second pause). It reports, per place and line, the median and
// the largest time from the hang-up to the door's exit, the drop file written
// back. Target: within 100 ms. A third place, on a TCP line: inside the pause
// the caller sends 1 MiB and hangs up; the door's side holds 64 KiB, so the
// caller's close reaches the door only once the door has read the flood. It
// reports the time from the flood's first byte to the door's exit (the send
// itself waits on the door, so its end says nothing on its own).
//
//   bench_hangup [runs=9]
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using namespace dalwick::harness;

enum class Where { kQuestion, kPause, kFloodedPause };
enum class LineKind { kPty, kSocket, kTcp };

// A loopback TCP connection: the door's end first (its receive buffer at
// 64 KiB, so a flood fills it), the caller's second.
std::pair<int, int> TcpPair() {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    Fail("no TCP listener");
  }
  const int caller = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    Fail("no TCP connection");
  }
  const int door = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  close(listener);
  const int size = 64 * 1024;
  if (door < 0 || setsockopt(door, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0) {
    Fail("no accepted socket");
  }
  return {door, caller};
}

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
    if (kind == LineKind::kTcp) {
      std::tie(sockets[1], sockets[0]) = TcpPair();
    } else if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
      Fail("socketpair");
    }
    caller = sockets[0];
    door = Spawn({program, "DALWICK.CFG"},
                 {"PATH=/usr/bin:/bin", "DALWICK_LINE=fd:3", "DALWICK_TELNET=off"}, node.path,
                 {{sockets[1], 3}});
    close(sockets[1]);
  }
  if (!ReadUntil(caller, "Press (ENTER) to Continue", milliseconds(15000))) Fail("no banner");
  WriteAll(caller, "\r");
  if (!ReadUntil(caller, "<Y/n>: ", milliseconds(15000))) Fail("no question");
  if (where != Where::kQuestion) {
    WriteAll(caller, "x");
    if (!ReadUntil(caller, "Invalid Input!", milliseconds(15000))) Fail("no \"Invalid Input!\"");
  } else {
    Drain(caller, milliseconds(50));
  }
  auto hungUp = Clock::now();
  if (where == Where::kFloodedPause) {
    // Bytes a field ignores.
    WriteAll(caller, std::string(1024 * 1024, '\x01'));
  }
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
  struct Place {
    Where where;
    LineKind kind;
    const char* name;
    const char* line;
  };
  const Place places[] = {
      {Where::kQuestion, LineKind::kPty, "at the Y/n question", "pty"},
      {Where::kQuestion, LineKind::kSocket, "at the Y/n question", "socketpair"},
      {Where::kPause, LineKind::kPty, "inside the \"Invalid Input!\" pause", "pty"},
      {Where::kPause, LineKind::kSocket, "inside the \"Invalid Input!\" pause", "socketpair"},
      {Where::kFloodedPause, LineKind::kTcp, "1 MiB then hang-up in the pause", "TCP"},
  };
  for (const Place& place : places) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) times.push_back(HangUpToExit(place.kind, place.where));
    std::printf("  %-38s %-10s median %7.1f ms, largest %7.1f ms\n", place.name, place.line,
                Median(times) * 1e3, *std::max_element(times.begin(), times.end()) * 1e3);
  }
  return 0;
}

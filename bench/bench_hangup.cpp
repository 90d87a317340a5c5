// How soon the built door ends after the caller hangs up, and that it still
// writes the drop file back, once: the bench acts as the BBS (DOOR.SYS,
// DALWICK.CFG, DALWICK.DAT in a temporary node folder) and as the caller,
// starts bin/dalwick on each kind of line (a pty it opens by path, a
// socketpair, a TCP connection, a pty as its standard input and output), and
// hangs up (closes its end) in each state of a visit: at the banner's pause,
// at the Y/n question, inside the "Invalid Input!" pause, at the download
// menu, and while the protocol driver runs (sz waiting for a receiver). It
// reports, per state and line, the median and the largest time from the
// hang-up to the door's exit, and in how many visits DOOR.SYS was written
// back exactly once (counted by inotify: each close after a write, each
// rename onto it). Target: within 100 ms, and every visit written back once.
// A last state, on a TCP line: inside the pause the caller sends 1 MiB and
// hangs up; the door's side holds 64 KiB, so the caller's close reaches the
// door only once the door has read the flood. It reports the time from the
// flood's first byte to the door's exit (the send itself waits on the door,
// so its end says nothing on its own).
//
//   bench_hangup [runs=9]
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using namespace dalwick::harness;

enum class Where { kBanner, kQuestion, kPause, kMenu, kDriver, kFloodedPause };
enum class LineKind { kPty, kSocket, kTcp, kStdio };

// Counts the writes of one file of a folder: each close after a write and
// each rename onto it.
class WriteCounter {
 public:
  WriteCounter(const fs::path& dir, std::string name) : name_(std::move(name)) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || inotify_add_watch(fd_, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
      Fail("inotify");
    }
  }
  ~WriteCounter() { close(fd_); }
  WriteCounter(const WriteCounter&) = delete;
  WriteCounter& operator=(const WriteCounter&) = delete;

  int Count() {
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n <= 0) break;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name_ == event->name) ++count_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return count_;
  }

 private:
  int fd_ = -1;
  std::string name_;
  int count_ = 0;
};

struct Visit {
  double seconds = 0;
  bool writtenBackOnce = false;
};

// One visit: the hang-up at `where`; the time from it to the door's exit.
Visit HangUpAt(LineKind kind, Where where) {
  TempDir node;
  WriteNode(node.path);
  WriteFile(node.path / "KEY.BIN", std::string(256 * 1024, 'k'));
  WriteOneFlag(node.path, (node.path / "KEY.BIN").string(), "Your Key");
  WriteCounter doorSys(node.path, "DOOR.SYS");
  std::optional<Pty> pty;
  std::optional<TcpPair> tcp;
  int sockets[2] = {-1, -1};
  int caller = -1;
  pid_t door = -1;
  const std::string program = (BinDir() / "dalwick").string();
  const std::vector<std::string> env = {"PATH=/usr/bin:/bin", "DALWICK_TELNET=off"};
  auto with = [&env](std::string setting) {
    std::vector<std::string> all = env;
    all.push_back(std::move(setting));
    return all;
  };
  if (kind == LineKind::kPty || kind == LineKind::kStdio) {
    pty.emplace();
    caller = pty->master;
    if (kind == LineKind::kPty) {
      door = Spawn({program, "DALWICK.CFG"}, with("DALWICK_LINE=" + pty->slavePath), node.path, {});
    } else {
      door = Spawn({program, "DALWICK.CFG"}, with("DALWICK_LINE=stdio"), node.path,
                   {{pty->slave, 0}, {pty->slave, 1}});
    }
  } else {
    if (kind == LineKind::kTcp) {
      // The door's side holds 64 KiB, so a flood fills it.
      tcp.emplace();
      const int size = 64 * 1024;
      if (setsockopt(tcp->accepted, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) != 0) {
        Fail("SO_RCVBUF");
      }
      sockets[0] = std::exchange(tcp->caller, -1);
      sockets[1] = std::exchange(tcp->accepted, -1);
    } else if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
      Fail("socketpair");
    }
    caller = sockets[0];
    door = Spawn({program, "DALWICK.CFG"}, with("DALWICK_LINE=fd:3"), node.path, {{sockets[1], 3}});
    close(sockets[1]);
  }
  const milliseconds patience(15000);
  if (!ReadUntil(caller, "Press (ENTER) to Continue", patience)) Fail("no banner");
  if (where != Where::kBanner) {
    WriteAll(caller, "\r");
    if (!ReadUntil(caller, "<Y/n>: ", patience)) Fail("no question");
  }
  if (where == Where::kPause || where == Where::kFloodedPause) {
    WriteAll(caller, "x");
    if (!ReadUntil(caller, "Invalid Input!", patience)) Fail("no \"Invalid Input!\"");
  } else if (where == Where::kMenu || where == Where::kDriver) {
    WriteAll(caller, "Y");
    if (!ReadUntil(caller, "To Proceed With Download: ", patience)) Fail("no menu");
  }
  if (where == Where::kDriver) {
    WriteAll(caller, "3");
    if (!ReadUntil(caller, "Press (ENTER) to Continue", patience)) Fail("no \"Preparing\"");
    WriteAll(caller, "\r");
    // sz's first header: the driver runs and waits for a receiver.
    if (!ReadUntil(caller, "B00", patience)) Fail("no Zmodem header");
  }
  Drain(caller, milliseconds(50));
  auto hungUp = Clock::now();
  if (where == Where::kFloodedPause) {
    // Bytes a field ignores.
    WriteAll(caller, std::string(1024 * 1024, '\x01'));
  }
  if (pty) {
    close(pty->master);
    pty->master = -1;
  } else {
    close(sockets[0]);
  }
  const std::optional<int> status = WaitExit(door, milliseconds(15000));
  const auto end = Clock::now();
  if (status != 0) Fail("the door did not end with exit code 0 after the hang-up");
  return {.seconds = std::chrono::duration<double>(end - hungUp).count(),
          .writtenBackOnce = doorSys.Count() == 1};
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("bench_hangup");
  const int runs = argc > 1 ? std::atoi(argv[1]) : 9;
  if (runs <= 0) Fail("usage: bench_hangup [runs=9]");
  std::printf(
      "hang-up to the door's exit, %d runs each (target: within 100 ms; DOOR.SYS written back "
      "once)\n",
      runs);
  struct Place {
    Where where;
    const char* name;
  };
  struct Kind {
    LineKind kind;
    const char* name;
  };
  const Place places[] = {
      {Where::kBanner, "at the banner's pause"},
      {Where::kQuestion, "at the Y/n question"},
      {Where::kPause, "inside the \"Invalid Input!\" pause"},
      {Where::kMenu, "at the download menu"},
      {Where::kDriver, "while the protocol driver runs"},
  };
  const Kind kinds[] = {{LineKind::kPty, "pty"},
                        {LineKind::kSocket, "socketpair"},
                        {LineKind::kTcp, "TCP"},
                        {LineKind::kStdio, "stdio pty"}};
  struct Row {
    Where where;
    LineKind kind;
    const char* name;
    const char* line;
  };
  std::vector<Row> rows;
  for (const Place& place : places) {
    for (const Kind& kind : kinds) rows.push_back({place.where, kind.kind, place.name, kind.name});
  }
  rows.push_back({Where::kFloodedPause, LineKind::kTcp, "1 MiB then hang-up in the pause", "TCP"});
  int visits = 0, writtenBack = 0;
  for (const Row& row : rows) {
    std::vector<double> times;
    int once = 0;
    for (int run = 0; run < runs; ++run) {
      const Visit visit = HangUpAt(row.kind, row.where);
      times.push_back(visit.seconds);
      once += visit.writtenBackOnce ? 1 : 0;
    }
    visits += runs;
    writtenBack += once;
    std::printf("  %-38s %-10s median %7.1f ms, largest %7.1f ms, written back once %d/%d\n",
                row.name, row.line, Median(times) * 1e3,
                *std::max_element(times.begin(), times.end()) * 1e3, once, runs);
  }
  std::printf("  all: %d visits, DOOR.SYS written back once in %d\n", visits, writtenBack);
  return 0;
}

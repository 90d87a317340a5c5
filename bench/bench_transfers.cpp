// Xmodem, Ymodem and Zmodem through the built door against lrzsz alone, on
// each kind of caller's line, in one run. The bench acts as the BBS
// (DOOR.SYS, DALWICK.CFG and a DALWICK.DAT that flags a file of random bytes
// with many 0xFF, CR NUL and CR LF for John Smith) and as the caller, who
// takes the flag and picks the protocol; the door runs dszlrz, which runs
// sx, sb or sz on the line, and rx, rb or rz receives on the caller's end.
// The baseline is the sender started straight on the same kind of line with
// the receiver on its other end.
//
// Line kinds: a pty the door opens by path (the caller's receiver behind a
// socket relay on the master, as a telnet daemon or a terminal program holds
// a pty: a receiver on the master itself throws away data with the flushes
// it makes of its own terminal); a socketpair handed to the door as its
// handle 3 (the receiver on the other end); and a telnet line: a TCP
// connection on the loopback handed to the door as its handle 3 with
// DALWICK_TELNET=on, the caller a scripted telnet client (the line's own
// telnet filter, answering the door's negotiation) whose data side is relayed
// to the receiver through that filter. On the telnet line the baseline is the
// same filter pair without the door: the sender behind one filter's relay on
// the accepted socket (sending each write at once, as the door has its TCP
// line while a driver runs), the receiver behind the other's on the caller's
// end.
//
// Times run from the caller's Enter at "Preparing To Send" (or the sender's
// start) to the moment the receiver closes the complete file; each received
// file is checked byte for byte; the rounds alternate and the medians are
// compared (the range of the rounds' own ratios beside them). Through the
// door, the time until the menu is back is shown too: after the file's close
// and after the receiver's exit, which follows its last byte.
//
//   bench_transfers [KiB for Xmodem and Ymodem=1024] [MiB for Zmodem=20] [rounds=3] [protocols=xyz]
//                   [lines=pst: p pty, s socket, t telnet]
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/line/tcp_no_delay.h"
#include "platform/line/telnet_filter.h"
#include "platform/line/transfer_relay.h"
#include "tests/harness/caller_end.h"
#include "tests/harness/harness.h"

namespace {

using namespace dalwick::harness;
using dalwick::platform::TelnetFilter;
using dalwick::platform::TransferRelay;

constexpr milliseconds kPromptLimit(15000);
constexpr milliseconds kTransferLimit(300000);

// Watches `folder` for rz closing the file it wrote.
class CloseWatch {
 public:
  explicit CloseWatch(const fs::path& folder) : fd_(inotify_init1(IN_CLOEXEC)) {
    if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) {
      Fail("inotify");
    }
  }
  ~CloseWatch() { close(fd_); }
  CloseWatch(const CloseWatch&) = delete;
  CloseWatch& operator=(const CloseWatch&) = delete;
  int fd() const { return fd_; }
  // True when the events waiting name `name`.
  bool Names(std::string_view name) {
    alignas(inotify_event) char buffer[4096];
    const ssize_t got = read(fd_, buffer, sizeof buffer);
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len > 0 && name == event->name) return true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return false;
  }

 private:
  int fd_;
};

// Writes what it can; false once the other end is gone.
bool WriteSome(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// Copies between the caller's end of the line and rz's socket until rz has
// closed its end, as for a caller whose receiver sits behind a network link
// (rz then never touches the pty's modes).
void RelayToReceiver(int line, int receiver) {
  static char buffer[1 << 16];
  for (;;) {
    pollfd p[2] = {{receiver, POLLIN, 0}, {line, POLLIN, 0}};
    if (poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (p[0].revents != 0) {
      const ssize_t got = read(receiver, buffer, sizeof buffer);
      if (got <= 0 || !WriteSome(line, buffer, static_cast<std::size_t>(got))) return;
    }
    if (p[1].revents != 0) {
      const ssize_t got = read(line, buffer, sizeof buffer);
      if (got <= 0 || !WriteSome(receiver, buffer, static_cast<std::size_t>(got))) return;
    }
  }
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Protocol {
  const char* name;
  const char* key;     // the menu key
  const char* sender;  // lrzsz's sender, for the baseline
  std::vector<std::string> receiver;
};

const Protocol kProtocols[] = {
    {"Xmodem", "1", "sx", {"rx", "-q", "BIG.BIN"}},
    {"Ymodem", "2", "sb", {"rb", "-q"}},
    {"Zmodem", "3", "sz", {"rz", "-q"}},
};

enum class LineKind { kPty, kSocket, kTelnet };

const char* NameOf(LineKind kind) {
  switch (kind) {
    case LineKind::kPty:
      return "pty";
    case LineKind::kSocket:
      return "socket";
    case LineKind::kTelnet:
      return "telnet";
  }
  return "";
}

// When a receiver was done, in seconds from the start.
struct Received {
  double closed = 0;  // it closed the complete file
  double ended = 0;   // it exited, after its last byte (0: not within 2 s)
};

// The receiver on the caller's end (relayed through a socket pair on a pty,
// through the caller's telnet filter on a telnet line), receiving BIG.BIN
// into `folder`.
Received Receive(const Protocol& protocol, const CallerEnd& caller, LineKind kind,
                 const fs::path& folder, Clock::time_point start) {
  CloseWatch watch(folder);
  const int callerEnd = caller.fd();
  int pair[2] = {-1, -1};
  const bool relayed = kind == LineKind::kPty;
  if (relayed && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) Fail("socketpair");
  std::optional<TransferRelay> telnet;
  if (kind == LineKind::kTelnet) telnet.emplace(callerEnd, callerEnd, *caller.telnet());
  const int end = relayed ? pair[1] : telnet ? telnet->driverHandles().in : callerEnd;
  const pid_t receiver =
      Spawn(protocol.receiver, {"PATH=/usr/bin:/bin"}, folder, {{end, 0}, {end, 1}});
  std::thread relay;
  if (relayed) {
    close(pair[1]);
    relay = std::thread(RelayToReceiver, callerEnd, pair[0]);
  }
  bool closed = false;
  const auto limit = start + kTransferLimit;
  while (!closed && Clock::now() < limit) {
    pollfd p{watch.fd(), POLLIN, 0};
    if (poll(&p, 1, 100) > 0 && watch.Names("BIG.BIN")) closed = true;
    if (!closed && waitpid(receiver, nullptr, WNOHANG) == receiver) {
      Fail(protocol.receiver[0] + " ended before the file came");
    }
  }
  if (!closed) Fail("the file never arrived");
  Received got;
  got.closed = std::chrono::duration<double>(Clock::now() - start).count();
  // The receiver's end; sz straight on a line may lose its closing "OO", and
  // the receiver would wait for it: 2 s are enough for the figures.
  if (WaitExit(receiver, milliseconds(2000))) {
    got.ended = std::chrono::duration<double>(Clock::now() - start).count();
  } else {
    waitpid(receiver, nullptr, WNOHANG);
  }
  if (telnet) telnet->Finish();
  if (relay.joinable()) relay.join();
  if (pair[0] >= 0) close(pair[0]);
  return got;
}

struct DoorTiming {
  Received received;
  double menu = 0;  // the menu was back on the caller's screen
};

DoorTiming ThroughTheDoor(const Protocol& protocol, LineKind kind, const fs::path& node,
                          const fs::path& received) {
  std::optional<Pty> pty;
  std::optional<TcpPair> tcp;
  int sockets[2] = {-1, -1};
  int callerFd = -1;
  pid_t door = -1;
  const std::string program = (BinDir() / "dalwick").string();
  if (kind == LineKind::kPty) {
    pty.emplace();
    callerFd = pty->master;
    door = Spawn({program, "DALWICK.CFG"}, {"PATH=/usr/bin:/bin", "DALWICK_LINE=" + pty->slavePath},
                 node, {});
  } else if (kind == LineKind::kSocket) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) Fail("socketpair");
    callerFd = sockets[0];
    door = Spawn({program, "DALWICK.CFG"}, {"PATH=/usr/bin:/bin", "DALWICK_LINE=fd:3"}, node,
                 {{sockets[1], 3}});
    close(sockets[1]);
  } else {
    tcp.emplace();
    callerFd = tcp->caller;
    door = Spawn({program, "DALWICK.CFG"},
                 {"PATH=/usr/bin:/bin", "DALWICK_LINE=fd:3", "DALWICK_TELNET=on"}, node,
                 {{tcp->accepted, 3}});
    close(tcp->accepted);
    tcp->accepted = -1;
  }
  TelnetFilter telnet;
  CallerEnd caller(callerFd, kind == LineKind::kTelnet ? &telnet : nullptr);
  auto expect = [&](std::string_view text) {
    if (!caller.Expect(text, kPromptLimit)) {
      Fail("the door never showed \"" + std::string(text) + "\"");
    }
  };
  expect("Press (ENTER) to Continue");
  caller.Type("\r");
  expect("<Y/n>: ");
  caller.Type("Y");
  expect("To Proceed With Download: ");
  caller.Type(protocol.key);
  expect("Press (ENTER) to Continue");
  if (caller.telnet() != nullptr &&
      !(caller.telnet()->sendsBinary() && caller.telnet()->receivesBinary())) {
    Fail("the door and the caller did not agree on telnet binary");
  }
  const auto start = Clock::now();
  caller.Type("\r");
  DoorTiming timing;
  timing.received = Receive(protocol, caller, kind, received, start);
  // The receiver may have read the start of the redrawn menu itself; Enter
  // alone makes the door ask again.
  if (!caller.Expect("To Proceed With Download: ", milliseconds(4000))) {
    caller.Type("\r");
    expect("To Proceed With Download: ");
  }
  timing.menu = std::chrono::duration<double>(Clock::now() - start).count();
  caller.Type("Q");
  expect("We Hope That You Enjoy");
  AwaitDoorEnd(door, callerFd);
  if (sockets[0] >= 0) close(sockets[0]);
  return timing;
}

// The sender straight on the line (on a telnet line, behind the door's side
// of the filter pair), timed from its start.
double Bare(const Protocol& protocol, LineKind kind, const fs::path& flagged,
            const fs::path& received) {
  std::optional<Pty> pty;
  std::optional<TcpPair> tcp;
  TelnetFilter doorTelnet, callerTelnet;
  std::optional<TransferRelay> sendSide;
  std::optional<dalwick::platform::TcpNoDelay> atOnce;
  int sockets[2] = {-1, -1};
  int senderEnd = -1, callerEnd = -1;
  if (kind == LineKind::kTelnet) {
    tcp.emplace();
    // As the door has its TCP line while a driver runs.
    atOnce.emplace(tcp->accepted);
    Negotiate(doorTelnet, callerTelnet);
    sendSide.emplace(tcp->accepted, tcp->accepted, doorTelnet);
    senderEnd = sendSide->driverHandles().in;
    callerEnd = tcp->caller;
  } else if (kind == LineKind::kPty) {
    pty.emplace();
    // Raw, as the door leaves its line.
    termios modes{};
    tcgetattr(pty->slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(pty->slave, TCSANOW, &modes);
    senderEnd = pty->slave;
    callerEnd = pty->master;
  } else {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) Fail("socketpair");
    senderEnd = sockets[1];
    callerEnd = sockets[0];
  }
  const auto start = Clock::now();
  const pid_t sender =
      Spawn({protocol.sender, "-q", "--", flagged.string()}, {"PATH=/usr/bin:/bin"},
            flagged.parent_path(), {{senderEnd, 0}, {senderEnd, 1}});
  if (sockets[1] >= 0) close(sockets[1]);
  const CallerEnd caller(callerEnd, kind == LineKind::kTelnet ? &callerTelnet : nullptr);
  const double seconds = Receive(protocol, caller, kind, received, start).closed;
  // On a pty the receiver's closing flush may throw away its last answer
  // and leave the sender waiting: it has done its part.
  if (!WaitExit(sender, milliseconds(2000))) waitpid(sender, nullptr, WNOHANG);
  if (sendSide) sendSide->Finish();
  if (sockets[0] >= 0) close(sockets[0]);
  return seconds;
}

void CheckReceived(const fs::path& received, const std::string& original) {
  if (ReadFile(received) != original) Fail("the received file differs from the flagged one");
  fs::remove(received);
}

// Random bytes, one eight-byte word in eight of them made of what telnet
// changes (0xFF, CR NUL, CR LF) and what the protocols escape (CAN, XON).
std::string MakeFile(std::size_t bytes, unsigned seed) {
  std::string data(bytes, '\0');
  std::mt19937_64 random(seed);
  constexpr char kHostile[] = "\xFF\r\0\xFF\xFF\x18\r\n\x11\xFF\r\0";
  for (std::size_t i = 0; i + 8 <= data.size(); i += 8) {
    const std::uint64_t word = random();
    if (word % 8 == 0) {
      std::memcpy(&data[i], kHostile + (word >> 8) % 4, 8);
    } else {
      std::memcpy(&data[i], &word, 8);
    }
  }
  return data;
}

// One protocol on one line kind; the ratio of the median rates, door to bare.
double Compare(const Protocol& protocol, LineKind kind, int rounds, const fs::path& node,
               const std::string& original) {
  const fs::path flagged = node / "BIG.BIN";
  const fs::path caller = node / "caller";
  WriteFile(flagged, original);
  const double mib = static_cast<double>(original.size()) / (1 << 20);
  std::vector<double> door, bare, menu, afterEnd, roundRatios;
  for (int round = 1; round <= rounds; ++round) {
    const DoorTiming d = ThroughTheDoor(protocol, kind, node, caller);
    CheckReceived(caller / "BIG.BIN", original);
    const double b = Bare(protocol, kind, flagged, caller);
    CheckReceived(caller / "BIG.BIN", original);
    door.push_back(d.received.closed);
    menu.push_back(d.menu - d.received.closed);
    if (d.received.ended > 0) afterEnd.push_back(d.menu - d.received.ended);
    bare.push_back(b);
    roundRatios.push_back(b / d.received.closed);
  }
  const double doorRate = mib / Median(door), bareRate = mib / Median(bare);
  const double ratio = doorRate / bareRate;
  std::printf(
      "%-6s %-6s %5.1f MiB  door %8.3f MiB/s  bare %8.3f MiB/s  ratio %.3f %s  "
      "(rounds %.2f-%.2f)  menu back %.2f s after the file, %.2f s after the receiver's end "
      "(max %.2f)\n",
      protocol.name, NameOf(kind), mib, doorRate, bareRate, ratio,
      ratio >= 0.95 ? "(met)" : "(MISSED)",
      *std::min_element(roundRatios.begin(), roundRatios.end()),
      *std::max_element(roundRatios.begin(), roundRatios.end()), Median(menu),
      afterEnd.empty() ? -1.0 : Median(afterEnd),
      afterEnd.empty() ? -1.0 : *std::max_element(afterEnd.begin(), afterEnd.end()));
  std::fflush(stdout);
  return ratio;
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("bench_transfers");
  const long smallKb = argc > 1 ? std::atol(argv[1]) : 1024;
  const long zmodemMb = argc > 2 ? std::atol(argv[2]) : 20;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  const std::string only = argc > 4 ? argv[4] : "xyz";
  const std::string lines = argc > 5 ? argv[5] : "pst";
  if (smallKb <= 0 || zmodemMb <= 0 || rounds <= 0) {
    Fail(
        "usage: bench_transfers [KiB for Xmodem/Ymodem=1024] [MiB for Zmodem=20] [rounds=3] "
        "[protocols=xyz] [lines=pst]");
  }
  std::signal(SIGPIPE, SIG_IGN);

  TempDir node;
  fs::create_directory(node.path / "caller");
  WriteNode(node.path);
  WriteOneFlag(node.path, (node.path / "BIG.BIN").string(), "Your File");
  const std::string small = MakeFile(static_cast<std::size_t>(smallKb) << 10, 20);
  const std::string large = MakeFile(static_cast<std::size_t>(zmodemMb) << 20, 21);

  std::printf(
      "through the door against the sender straight on the line; medians of %d rounds, "
      "alternating; goal ratio >= 0.95; files checked byte for byte\n",
      rounds);
  int missed = 0, compared = 0;
  for (LineKind kind : {LineKind::kPty, LineKind::kSocket, LineKind::kTelnet}) {
    if (lines.find(NameOf(kind)[0]) == std::string::npos) continue;
    for (const Protocol& protocol : kProtocols) {
      if (only.find(static_cast<char>(std::tolower(protocol.name[0]))) == std::string::npos)
        continue;
      ++compared;
      const std::string& file = std::string(protocol.sender) == "sz" ? large : small;
      if (Compare(protocol, kind, rounds, node.path, file) < 0.95) ++missed;
    }
  }
  std::printf("goal met on %d of %d\n", compared - missed, compared);
  return 0;
}

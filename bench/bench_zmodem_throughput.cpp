// Zmodem throughput through the built door against lrzsz alone, in one run.
// The bench acts as the BBS (DOOR.SYS, DALWICK.CFG and a DALWICK.DAT that
// flags a file of random bytes for John Smith) and as the caller: bin/dalwick
// runs on a pty (DALWICK_LINE=/dev/pts/N), the caller takes the flag and
// picks Zmodem, the door runs the dszlrz adapter, which runs sz on the line,
// and rz receives on the caller's end. The baseline is sz on the slave of a
// fresh pty piped straight into rz on its master. Both are run with rz on
// the pty master itself and again with rz behind a socket relay (the way a
// caller's receiver sits behind a network link, never touching the pty's
// modes). Times run to the moment rz closes the complete file; each
// received file is checked byte for byte; the rounds alternate, and the
// medians are compared.
//
//   bench_zmodem_throughput [megabytes=20] [rounds=7]
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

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

#include "bench/harness.h"

namespace {

using namespace dalwick::bench;

constexpr milliseconds kPromptLimit(15000);
constexpr milliseconds kTransferLimit(300000);

// One transfer's times, in seconds from its start.
struct Timing {
  double received = 0;   // rz closed the complete file
  double ended = 0;      // rz ended
  bool stalled = false;  // rz had not ended in time after the file and was killed
};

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

// rz on the caller's end of the line (on the pty master itself, or relayed
// through a socket pair), receiving `name` into `folder`; the times from
// `start`. rz is given `endLimit` after the file to end, with exit status 0.
Timing Receive(int callerEnd, bool relayed, const fs::path& folder, std::string_view name,
               Clock::time_point start, milliseconds endLimit) {
  CloseWatch watch(folder);
  int pair[2] = {-1, -1};
  if (relayed && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) Fail("socketpair");
  const int rzEnd = relayed ? pair[1] : callerEnd;
  const pid_t rz = Spawn({"rz", "-q"}, {"PATH=/usr/bin:/bin"}, folder, {{rzEnd, 0}, {rzEnd, 1}});
  std::thread relay;
  if (relayed) {
    close(pair[1]);
    relay = std::thread(RelayToReceiver, callerEnd, pair[0]);
  }
  struct Joined {
    std::thread& relay;
    int socket;
    ~Joined() {
      if (relay.joinable()) relay.join();
      if (socket >= 0) close(socket);
    }
  } joined{relay, pair[0]};
  Timing timing;
  const auto limit = start + kTransferLimit;
  bool closed = false;
  while (!closed && Clock::now() < limit) {
    pollfd p{watch.fd(), POLLIN, 0};
    if (poll(&p, 1, 100) > 0 && watch.Names(name)) closed = true;
    if (!closed && waitpid(rz, nullptr, WNOHANG) == rz) Fail("rz ended before the file came");
  }
  if (!closed) Fail("the file never arrived");
  timing.received = std::chrono::duration<double>(Clock::now() - start).count();
  const std::optional<int> status = WaitExit(rz, endLimit);
  timing.ended = std::chrono::duration<double>(Clock::now() - start).count();
  timing.stalled = !status;
  if (status && *status != 0) Fail("rz ended with " + std::to_string(*status));
  return timing;
}

// Reads what comes on `fd` until it has been quiet for `quiet`.
std::string ReadQuiet(int fd, milliseconds quiet) {
  std::string seen;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return seen;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return seen;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
}

// One Zmodem delivery through the door, timed from the caller's Enter at
// "Preparing To Send". `menuTookReceiverBytes` is set when the door read
// the receiver's late protocol bytes as menu keys (the door is then killed).
Timing ThroughTheDoor(const fs::path& node, const fs::path& received, bool relayed,
                      bool& menuTookReceiverBytes) {
  Pty caller;
  const pid_t door = Spawn({(BinDir() / "dalwick").string(), "DALWICK.CFG"},
                           {"PATH=/usr/bin:/bin", "DALWICK_LINE=" + caller.slavePath}, node, {});
  auto expect = [&](std::string_view text) {
    if (!ReadUntil(caller.master, text, kPromptLimit)) {
      Fail("the door never showed \"" + std::string(text) + "\"");
    }
  };
  expect("Press (ENTER) to Continue");
  WriteAll(caller.master, "\r");
  expect("<Y/n>: ");
  WriteAll(caller.master, "Y");
  expect("To Proceed With Download: ");
  WriteAll(caller.master, "3");
  expect("Press (ENTER) to Continue");
  const auto start = Clock::now();
  WriteAll(caller.master, "\r");
  const Timing timing = Receive(caller.master, relayed, received, "BIG.BIN", start, kTransferLimit);

  // Back at the menu. rz may have read the redrawn menu itself (it reads
  // past sz's last bytes); Enter alone makes the door ask again. A late
  // header of rz's read as keys shows "Invalid Input!", each 3 s apart.
  const std::string after = ReadQuiet(caller.master, milliseconds(3500));
  menuTookReceiverBytes = after.find("Invalid Input!") != std::string::npos;
  if (menuTookReceiverBytes) {
    kill(door, SIGKILL);
    waitpid(door, nullptr, 0);
    return timing;
  }
  if (after.find("To Proceed With Download: ") == std::string::npos) {
    WriteAll(caller.master, "\r");
    expect("To Proceed With Download: ");
  }
  WriteAll(caller.master, "Q");
  expect("We Hope That You Enjoy");
  AwaitDoorEnd(door, caller.master);
  return timing;
}

// sz straight into rz over a pty, timed from the start of sz.
Timing StraightThrough(const fs::path& flagged, const fs::path& received, bool relayed) {
  Pty line;
  // Raw, as the door leaves its line: a cooked slave would echo the
  // receiver's first headers back before sz has set its own modes.
  termios modes{};
  tcgetattr(line.slave, &modes);
  cfmakeraw(&modes);
  tcsetattr(line.slave, TCSANOW, &modes);
  const auto start = Clock::now();
  const pid_t sz = Spawn({"sz", "-q", "--", flagged.string()}, {"PATH=/usr/bin:/bin"},
                         flagged.parent_path(), {{line.slave, 0}, {line.slave, 1}});
  const Timing timing = Receive(line.master, relayed, received, flagged.filename().string(), start,
                                milliseconds(2000));
  if (WaitExit(sz, kPromptLimit) != 0) Fail("sz failed");
  return timing;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void CheckReceived(const fs::path& received, const std::string& original) {
  if (ReadFile(received) != original) Fail("the received file differs from the flagged one");
  fs::remove(received);
}

// The rounds with rz on the master itself or relayed; returns the ratio of
// the median rates, door to straight.
double Compare(bool relayed, int rounds, const fs::path& node, const std::string& original) {
  const fs::path flagged = node / "BIG.BIN";
  const fs::path caller = node / "caller";
  const double mib = static_cast<double>(original.size()) / (1 << 20);
  std::printf("\n%s\n", relayed ? "rz behind a socket relay on the caller's end (as over a network)"
                                : "rz on the pty master itself");
  std::vector<double> door, straight;
  int menuTookBytes = 0, slowEnds = 0;
  for (int round = 1; round <= rounds; ++round) {
    bool tookBytes = false;
    const Timing d = ThroughTheDoor(node, caller, relayed, tookBytes);
    CheckReceived(caller / "BIG.BIN", original);
    const Timing s = StraightThrough(flagged, caller, relayed);
    CheckReceived(caller / "BIG.BIN", original);
    door.push_back(d.received);
    straight.push_back(s.received);
    menuTookBytes += tookBytes ? 1 : 0;
    auto late = [](const Timing& t) { return t.stalled || t.ended - t.received > 1.0; };
    slowEnds += (late(d) ? 1 : 0) + (late(s) ? 1 : 0);
    auto end = [](const Timing& t) {
      char text[32];
      if (t.stalled) return std::string(" stalled");
      std::snprintf(text, sizeof text, "%7.3f s", t.ended);
      return std::string(text);
    };
    std::printf(
        "round %d: through the door %6.3f s / %s (%6.2f MiB/s)%s   "
        "sz into rz %6.3f s / %s (%6.2f MiB/s)\n",
        round, d.received, end(d).c_str(), mib / d.received,
        tookBytes ? " [menu read rz's late bytes]" : "", s.received, end(s).c_str(),
        mib / s.received);
    std::fflush(stdout);
  }
  const double doorRate = mib / Median(door);
  const double straightRate = mib / Median(straight);
  const double ratio = doorRate / straightRate;
  std::printf("median: through the door %.2f MiB/s, sz into rz %.2f MiB/s, ratio %.3f\n", doorRate,
              straightRate, ratio);
  std::printf("received files byte-identical: all %d x 2\n", rounds);
  std::printf(
      "rz not ended 1 s after the file (sz's closing \"OO\" lost, rz repeating ZFIN; "
      "stalled: killed after 2 s): %d of %d\n",
      slowEnds, 2 * rounds);
  std::printf("the door's menu read rz's late ZFIN bytes as keys: %d of %d visits\n", menuTookBytes,
              rounds);
  std::printf("goal ratio >= 0.95: %s\n", ratio >= 0.95 ? "met" : "MISSED");
  return ratio;
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("bench_zmodem_throughput");
  const long megabytes = argc > 1 ? std::atol(argv[1]) : 20;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  if (megabytes <= 0 || rounds <= 0) {
    Fail("usage: bench_zmodem_throughput [megabytes=20] [rounds=7]");
  }
  std::signal(SIGPIPE, SIG_IGN);

  TempDir node;
  const fs::path flagged = node.path / "BIG.BIN";
  fs::create_directory(node.path / "caller");
  std::string original(static_cast<std::size_t>(megabytes) << 20, '\0');
  std::mt19937_64 random(20);
  for (std::size_t i = 0; i + 8 <= original.size(); i += 8) {
    const std::uint64_t word = random();
    std::memcpy(&original[i], &word, 8);
  }
  WriteFile(flagged, original);
  WriteNode(node.path);
  WriteOneFlag(node.path, flagged.string(), "Your File");

  std::printf("Zmodem, %ld MiB of random bytes on a pty; %d rounds, the two ways alternating\n",
              megabytes, rounds);
  std::printf("times: until rz has closed the complete file / until rz has ended\n");
  Compare(false, rounds, node.path, original);
  Compare(true, rounds, node.path, original);
  return 0;
}

// The caller's echo on a telnet line and on a telnet line with UTF-8 on,
// against the raw socket line. Three built doors run at once, each on a TCP
// connection on the loopback handed over as its handle 3: raw
// (DALWICK_TELNET=off, DALWICK_CHARSET=cp437), telnet (DALWICK_TELNET=on,
// cp437) and telnet with UTF-8 (DALWICK_TELNET=on, DALWICK_CHARSET=utf8).
// The bench acts as the BBS (a node folder for each door) and as the caller:
// an ANSI terminal that answers the door's cursor-position request, on the
// telnet lines a telnet client (the line's own filter, answering the door's
// negotiation). A sysop chat, started by a viewer's F10 on each door's attach
// socket (the viewer then leaves), is the field: the time from a key written
// on the caller's end to its echo read back, many keys, in blocks that take
// the three lines in turn; p50 and p99 on each, and the p99 ratios to the raw
// line (goal: at most 1.2).
//
//   bench_line_echo [keys per line=20000]
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/attach/attach_protocol.h"
#include "platform/attach/attach_socket.h"
#include "platform/line/telnet_filter.h"
#include "tests/harness/caller_end.h"
#include "tests/harness/harness.h"

namespace {

using namespace dalwick::harness;
namespace attach = dalwick::platform::attach;
using dalwick::platform::TelnetFilter;

constexpr milliseconds kLimit(15000);

struct LineSetup {
  const char* name;
  bool telnet;
  const char* charset;
};

const LineSetup kLines[] = {
    {"raw socket (telnet off, cp437)", false, "cp437"},
    {"telnet", true, "cp437"},
    {"telnet + UTF-8", true, "utf8"},
};

// One door on its own node and TCP line, held in a sysop chat.
class DoorInChat {
 public:
  explicit DoorInChat(const LineSetup& setup)
      : caller_(tcp_.caller, setup.telnet ? &telnet_ : nullptr) {
    WriteNode(node_.path);
    WriteOneFlag(node_.path, "C:\\REG\\KEY.ZIP", "Your Key");
    door_ = Spawn({(BinDir() / "dalwick").string(), "DALWICK.CFG"},
                  {"PATH=/usr/bin:/bin", "DALWICK_LINE=fd:3",
                   std::string("DALWICK_TELNET=") + (setup.telnet ? "on" : "off"),
                   std::string("DALWICK_CHARSET=") + setup.charset},
                  node_.path, {{tcp_.accepted, 3}});
    close(tcp_.accepted);
    tcp_.accepted = -1;
    // The door asks what the terminal is: an ANSI terminal answers.
    Expect("\x1B[6n", "the cursor-position request");
    caller_.Type("\x1B[1;1R");
    Expect("Press (ENTER) to Continue", "the banner");
    StartChat();
    caller_.Drain(milliseconds(100));
  }
  ~DoorInChat() {
    kill(door_, SIGKILL);
    waitpid(door_, nullptr, 0);
  }
  DoorInChat(const DoorInChat&) = delete;
  DoorInChat& operator=(const DoorInChat&) = delete;

  // One key to its echo, in microseconds.
  double Echo(char key) {
    const auto start = Clock::now();
    caller_.Type(std::string(1, key));
    Expect(std::string(1, key), "the echo");
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  }
  // Enter ends the chat's line; a new one begins.
  void NewLine() {
    caller_.Type("\r");
    caller_.Drain(milliseconds(5));
  }

 private:
  void Expect(const std::string& text, const char* what) {
    if (!caller_.Expect(text, kLimit)) Fail(std::string("the door never sent ") + what);
  }

  // The sysop's F10 from a viewer on the door's attach socket.
  void StartChat() {
    const std::string path = attach::SocketPath(node_.path.string(), 1);
    const int viewer = attach::ConnectTo(path).fd.Release();
    if (viewer < 0) Fail("cannot reach the door's attach socket");
    auto send = [&](attach::FrameType type, const std::string& payload) {
      const std::string frame = attach::EncodeFrame(type, payload);
      if (::send(viewer, frame.data(), frame.size(), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(frame.size())) {
        Fail("cannot write to the attach socket");
      }
    };
    send(attach::FrameType::kHello, "V");
    // The door answers the viewer with its screen before it takes keys.
    pollfd p{viewer, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(kLimit.count())) != 1) Fail("the door did not answer");
    send(attach::FrameType::kKey, std::string("\0\x44", 2));
    Expect("Sysop CHAT active at ", "the chat");
    close(viewer);
  }

  TempDir node_;
  TcpPair tcp_;
  TelnetFilter telnet_;
  CallerEnd caller_;
  pid_t door_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("bench_line_echo");
  const int keys = argc > 1 ? std::atoi(argv[1]) : 20000;
  if (keys < 100) Fail("usage: bench_line_echo [keys per line=20000, at least 100]");
  std::signal(SIGPIPE, SIG_IGN);

  std::vector<std::unique_ptr<DoorInChat>> doors;
  for (const LineSetup& setup : kLines) doors.push_back(std::make_unique<DoorInChat>(setup));

  constexpr int kBlock = 20;
  constexpr int kLineLength = 60;
  std::vector<std::vector<double>> echoes(doors.size());
  std::vector<int> typed(doors.size(), 0);
  for (int done = 0; done < keys; done += kBlock) {
    for (std::size_t d = 0; d < doors.size(); ++d) {
      for (int i = 0; i < kBlock && done + i < keys; ++i) {
        // 'x', 'y' and 'z' appear in no escape sequence the door sends.
        const char key = static_cast<char>('x' + typed[d] % 3);
        if (++typed[d] % kLineLength == 0) doors[d]->NewLine();
        echoes[d].push_back(doors[d]->Echo(key));
      }
    }
  }

  std::printf(
      "a key to its echo in a sysop chat on a TCP line, %d keys each, blocks of %d taken in "
      "turn\n",
      keys, kBlock);
  const double rawP99 = Percentile(echoes[0], 0.99);
  bool met = true;
  for (std::size_t d = 0; d < doors.size(); ++d) {
    const double p99 = Percentile(echoes[d], 0.99);
    const double ratio = p99 / rawP99;
    if (d > 0 && ratio > 1.2) met = false;
    std::printf("  %-32s p50 %8.1f us  p99 %8.1f us  p99 %.2f x raw\n", kLines[d].name,
                Percentile(echoes[d], 0.5), p99, ratio);
  }
  std::printf("goal p99 at most 1.2 x the raw socket line's: %s\n", met ? "met" : "MISSED");
  return 0;
}

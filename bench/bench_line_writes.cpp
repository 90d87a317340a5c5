// How many writes the door makes on the caller's line for its screens, and
// what the line's translations cost. The caller's line is a SOCK_SEQPACKET
// socket pair (each write of the door is one packet here, as each is one
// sendto on a TCP line); the bench plays an ANSI terminal that answers the
// cursor-position requests of the start-up, and counts the packets of the
// greeting screen (start to "Press ENTER"), the flag screen and the menu.
// Then the cost per output byte of the UTF-8 translation and of the telnet
// filter on a screen of the door's own bytes.
//
//   bench_line_writes [runs=5]
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "door/banner.h"
#include "platform/line/telnet_filter.h"
#include "platform/line/utf8_codec.h"
#include "tests/harness/harness.h"

namespace {

using namespace dalwick::harness;

struct Screen {
  int packets = 0;
  std::size_t bytes = 0;
};

// Reads packets until `text` has come, answering cursor requests; counts them.
Screen CountUntil(int fd, std::string_view text, int& cursorRequests) {
  Screen screen;
  std::string seen;
  std::vector<char> packet(1 << 17);
  const auto end = Clock::now() + milliseconds(15000);
  while (seen.find(text) == std::string::npos) {
    if (Clock::now() > end) Fail("the door did not show \"" + std::string(text) + "\"");
    const ssize_t got = recv(fd, packet.data(), packet.size(), 0);
    if (got <= 0) Fail("the door's line closed");
    ++screen.packets;
    screen.bytes += static_cast<std::size_t>(got);
    const std::string_view piece(packet.data(), static_cast<std::size_t>(got));
    for (std::size_t at = piece.find("\x1B[6n"); at != std::string_view::npos;
         at = piece.find("\x1B[6n", at + 1)) {
      // The second request follows the UTF-8 probe: one column on, as a UTF-8 terminal.
      WriteAll(fd, cursorRequests++ == 0 ? "\x1B[1;1R" : "\x1B[1;2R");
    }
    seen.append(piece);
  }
  return screen;
}

double NanosecondsPerByte(const std::string& bytes, auto translate) {
  const int rounds = 2000;
  std::size_t sink = 0;
  const auto start = Clock::now();
  for (int i = 0; i < rounds; ++i) sink += translate(bytes).size();
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  if (sink == 0) Fail("nothing translated");
  return ns / (static_cast<double>(rounds) * static_cast<double>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("bench_line_writes");
  const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  if (runs <= 0) Fail("usage: bench_line_writes [runs=5]");
  TempDir node;
  WriteNode(node.path);
  WriteOneFlag(node.path, "C:\\REG\\KEY.ZIP", "Your Key");

  std::printf("writes on the caller's line (one packet = one write), %d visits\n", runs);
  for (int run = 0; run < runs; ++run) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds) != 0) Fail("no socket pair");
    const pid_t door = Spawn({(BinDir() / "dalwick").string(), "DALWICK.CFG"},
                             {"PATH=/usr/bin:/bin", "DALWICK_LINE=fd:3"}, node.path, {{fds[1], 3}});
    close(fds[1]);
    int requests = 0;
    const Screen greeting = CountUntil(fds[0], "to Continue", requests);
    WriteAll(fds[0], "\r");
    const Screen flag = CountUntil(fds[0], "Download This File?", requests);
    WriteAll(fds[0], "Y");
    const Screen menu = CountUntil(fds[0], "To Proceed With Download:", requests);
    kill(door, SIGKILL);
    waitpid(door, nullptr, 0);
    close(fds[0]);
    std::printf(
        "  visit %d: greeting screen %d writes (%zu bytes, of them the terminal's questions), "
        "flag screen %d writes (%zu bytes), menu %d writes (%zu bytes)\n",
        run + 1, greeting.packets, greeting.bytes, flag.packets, flag.bytes, menu.packets,
        menu.bytes);
  }

  // The banner as the door sends it: block letters and box characters.
  std::string screen;
  for (const std::string& line : dalwick::door::BannerLines())
    screen += "\x1B[1;31m" + line + "\r\n";
  while (screen.size() < 64 * 1024) screen += screen;
  dalwick::platform::TelnetFilter telnet;
  telnet.Offers();
  telnet.Receive("\xFF\xFD\x00");  // the client agreed to binary
  std::printf("translation cost per output byte (a %zu-byte screen of the banner):\n",
              screen.size());
  std::printf("  copy only                 %6.3f ns/byte\n",
              NanosecondsPerByte(screen, [](const std::string& s) { return std::string(s); }));
  std::printf("  code page 437 to UTF-8    %6.3f ns/byte\n",
              NanosecondsPerByte(screen, [](const std::string& s) {
                return dalwick::platform::Cp437ToUtf8Terminal(s);
              }));
  std::printf("  telnet (0xFF doubled)     %6.3f ns/byte\n",
              NanosecondsPerByte(screen, [&](const std::string& s) { return telnet.Send(s); }));
  return 0;
}

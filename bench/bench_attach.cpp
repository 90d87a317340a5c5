// What an attached viewer costs the built door, and how fast it sees the
// screen. The bench acts as the BBS (a node folder), as the caller on a pty
// and as the viewer on the node's socket (speaking the attach protocol and
// applying every frame, as `dalwick attach` does before it draws), with the
// door headless:
//
// 1. idle: the door's CPU and wakeups (voluntary context switches) waiting at
//    a prompt, without and with the viewer attached;
// 2. a full-screen change: in a sysop chat (started by the viewer's F10) whose
//    window is full of distinct lines, the caller's Enter scrolls every line;
//    the time from the caller's Enter to the viewer holding the scrolled
//    screen (median, and the caller's own echo of the same Enter beside it);
// 3. the caller's echo in that chat: a key to its echo on the caller's line,
//    in alternating blocks without and with the viewer attached (p50, p99).
//
//   bench_attach [idle-seconds=10] [rounds=200]
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/attach/attach_protocol.h"
#include "platform/attach/attach_socket.h"
#include "tests/harness/harness.h"

namespace {

using namespace dalwick::harness;
namespace attach = dalwick::platform::attach;
using std::chrono::duration;

// The bench's viewer: connected, reading and applying every frame.
class Viewer {
 public:
  explicit Viewer(const std::string& path) {
    fd_ = attach::ConnectTo(path).fd.Release();
    if (fd_ < 0) Fail("cannot reach the door's socket");
    const std::string hello = attach::EncodeFrame(attach::FrameType::kHello, "V");
    if (send(fd_, hello.data(), hello.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size())) {
      Fail("cannot say hello");
    }
  }
  ~Viewer() { close(fd_); }
  Viewer(const Viewer&) = delete;
  Viewer& operator=(const Viewer&) = delete;

  int fd() const { return fd_; }
  void Key(const std::string& key) {
    const std::string frame = attach::EncodeFrame(attach::FrameType::kKey, key);
    if (send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) {
      Fail("cannot send a key");
    }
  }
  // Reads what waits and applies it; the number of frames applied.
  int Read() {
    char buffer[65536];
    for (;;) {
      const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0) Fail("the door closed the viewer's socket");
      if (n < 0) break;
      reader_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    int frames = 0;
    while (std::optional<attach::Frame> frame = reader_.Next()) {
      if (frame->type == attach::FrameType::kScreen) attach::ApplyScreen(image, frame->payload);
      if (frame->type == attach::FrameType::kDiff) attach::ApplyDiff(image, frame->payload);
      if (frame->type == attach::FrameType::kInfo) greeted = true;
      ++frames;
    }
    return frames;
  }
  std::string Text() const {
    std::string text;
    for (const dalwick::platform::Cell& cell : image.cells) text += static_cast<char>(cell.ch);
    return text;
  }

  attach::ScreenImage image;
  std::atomic<bool> greeted{false};

 private:
  int fd_ = -1;
  attach::FrameReader reader_;
};

// The caller's line and, when attached, the viewer, read together until `done`.
class Pump {
 public:
  explicit Pump(int caller) : caller_(caller) {}
  std::string seen;  // what the caller received since the last Clear
  void Clear() { seen.clear(); }
  template <typename Done>
  void Until(Viewer* viewer, Done done, const char* what,
             milliseconds limit = milliseconds(15000)) {
    const auto end = Clock::now() + limit;
    char buffer[4096];
    while (!done()) {
      const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
      if (left <= 0) Fail(std::string("waiting for ") + what);
      pollfd p[2] = {{caller_, POLLIN, 0}, {viewer != nullptr ? viewer->fd() : -1, POLLIN, 0}};
      if (poll(p, viewer != nullptr ? 2 : 1, static_cast<int>(left)) <= 0) continue;
      if (p[0].revents & POLLIN) {
        const ssize_t got = read(caller_, buffer, sizeof buffer);
        if (got <= 0) Fail("the caller's line closed");
        seen.append(buffer, static_cast<std::size_t>(got));
      }
      if (viewer != nullptr && (p[1].revents & (POLLIN | POLLHUP))) viewer->Read();
    }
  }
  void Caller(Viewer* viewer, const std::string& text, const char* what) {
    Until(
        viewer, [&] { return seen.find(text) != std::string::npos; }, what);
  }

 private:
  int caller_;
};

void IdleFor(pid_t door, double seconds, const char* label, Viewer* viewer, int caller) {
  const Usage before = Measure(door);
  const auto end =
      before.at + std::chrono::duration_cast<Clock::duration>(duration<double>(seconds));
  int frames = 0;
  char buffer[4096];
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    pollfd p[2] = {{caller, POLLIN, 0}, {viewer != nullptr ? viewer->fd() : -1, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<milliseconds>(end - now).count() + 1;
    if (poll(p, viewer != nullptr ? 2 : 1, static_cast<int>(left)) <= 0) continue;
    if (p[0].revents & POLLIN) (void)!read(caller, buffer, sizeof buffer);
    if (viewer != nullptr && (p[1].revents & POLLIN)) frames += viewer->Read();
  }
  const Usage after = Measure(door);
  const double wall = duration<double>(after.at - before.at).count();
  const double cpu = static_cast<double>(after.runNs - before.runNs) / 1e9;
  std::printf(
      "idle, %-22s wall %5.2f s  cpu %7.3f ms  %7.4f %% of one core  %5.2f wakeups/s"
      "  (%d frames to the viewer)\n",
      label, wall, cpu * 1e3, 100.0 * cpu / wall,
      static_cast<double>(after.voluntary - before.voluntary) / wall, frames);
}

// Cells that differ between two images.
int Changed(const attach::ScreenImage& a, const attach::ScreenImage& b) {
  int count = 0;
  for (std::size_t i = 0; i < a.cells.size(); ++i) count += a.cells[i] == b.cells[i] ? 0 : 1;
  return count;
}

// A line of the chat nobody else has: distinct letters, so that a scroll
// changes nearly every cell of the window. No blank: no wrap at a blank.
std::string ChatLine(int n) {
  std::string line;
  for (int i = 0; i < 70; ++i) line += static_cast<char>('a' + (n * 7 + i * 3) % 26);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("bench_attach");
  const double idleSeconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  if (idleSeconds <= 0 || rounds < 10) Fail("usage: bench_attach [idle-seconds=10] [rounds=200]");

  TempDir node;
  WriteNode(node.path);
  WriteOneFlag(node.path, "C:\\REG\\KEY.ZIP", "Your Key");
  Pty caller;
  const pid_t door =
      Spawn({(BinDir() / "dalwick").string(), "DALWICK.CFG"},
            {"PATH=/usr/bin:/bin", "DALWICK_LINE=" + caller.slavePath}, node.path, {});
  Pump pump(caller.master);
  pump.Caller(nullptr, "Press (ENTER) to Continue", "the banner");
  const std::string socketPath = attach::SocketPath(node.path.string(), 1);
  Drain(caller.master, milliseconds(200));

  std::printf("bin/dalwick headless on a pty line, the bench's viewer on %s\n", socketPath.c_str());
  IdleFor(door, idleSeconds, "no viewer:", nullptr, caller.master);
  std::optional<Viewer> viewer(std::in_place, socketPath);
  pump.Until(
      &*viewer, [&] { return viewer->greeted.load(); }, "the door's answer");
  IdleFor(door, idleSeconds, "a viewer attached:", &*viewer, caller.master);

  // The sysop's F10 from the viewer: a chat, its window filled with lines.
  viewer->Key(std::string("\0\x44", 2));
  pump.Clear();
  pump.Caller(&*viewer, "Sysop CHAT active at ", "the chat");
  int line = 0;
  for (; line < 22; ++line) {
    pump.Clear();
    WriteAll(caller.master, ChatLine(line) + "\r");
    const std::string tail = ChatLine(line).substr(60);
    pump.Until(
        &*viewer, [&] { return viewer->Text().find(tail) != std::string::npos; },
        "a chat line on the viewer");
  }

  // 2. Full-screen changes: the Enter that scrolls the whole window.
  std::vector<double> toViewer, toCaller;
  for (int i = 0; i < rounds / 4; ++i, ++line) {
    const std::string text = ChatLine(line);
    pump.Clear();
    WriteAll(caller.master, text);
    const std::string tail = text.substr(60);
    pump.Until(
        &*viewer, [&] { return viewer->Text().find(tail) != std::string::npos; },
        "the typed line on the viewer");
    Drain(caller.master, milliseconds(5));
    viewer->Read();
    const attach::ScreenImage before = viewer->image;
    pump.Clear();
    const auto start = Clock::now();
    WriteAll(caller.master, "\r");
    std::optional<Clock::time_point> callerAt;
    pump.Until(
        &*viewer,
        [&] {
          if (!callerAt && !pump.seen.empty()) callerAt = Clock::now();
          return Changed(before, viewer->image) >= 1500;
        },
        "the scrolled screen on the viewer");
    toViewer.push_back(duration<double, std::milli>(Clock::now() - start).count());
    if (callerAt) toCaller.push_back(duration<double, std::milli>(*callerAt - start).count());
  }
  std::printf(
      "full-screen change (the chat window scrolled, %zu times): to the viewer median "
      "%.3f ms, p99 %.3f ms; the caller's line %.3f ms\n",
      toViewer.size(), Median(toViewer), Percentile(toViewer, 0.99),
      toCaller.empty() ? 0.0 : Median(toCaller));

  // 3. The caller's echo in the chat, in blocks without and with the viewer;
  // the viewer reads in a thread of its own, as a viewer process of its own would.
  viewer.reset();
  std::vector<double> without, with;
  const int blocks = 20;
  const int perBlock = std::max(rounds / blocks, 10);
  int typed = 0;
  for (int block = 0; block < 2 * blocks; ++block) {
    const bool attached = block % 2 == 1;
    if (attached && !viewer) {
      viewer.emplace(socketPath);
      pump.Until(
          &*viewer, [&] { return viewer->greeted.load(); }, "the door's answer");
    }
    if (!attached) viewer.reset();
    Viewer* v = viewer ? &*viewer : nullptr;
    for (int i = 0; i < perBlock; ++i) {
      // 'x', 'y' and 'z' appear in no escape sequence the door sends.
      const char key = static_cast<char>('x' + typed % 3);
      if (++typed % 60 == 0) {
        pump.Clear();
        WriteAll(caller.master, "\r");
        pump.Until(
            v, [&] { return !pump.seen.empty(); }, "a new chat line");
        Drain(caller.master, milliseconds(2));
      }
      pump.Clear();
      const auto start = Clock::now();
      WriteAll(caller.master, std::string(1, key));
      pump.Until(
          v, [&] { return pump.seen.find(key) != std::string::npos; }, "the echo");
      (attached ? with : without)
          .push_back(duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  const double p99Without = Percentile(without, 0.99), p99With = Percentile(with, 0.99);
  std::printf(
      "caller's echo in the chat (%zu keys each): without a viewer p50 %.1f us p99 %.1f us;"
      " with a viewer p50 %.1f us p99 %.1f us; p99 ratio %.2f\n",
      without.size(), Percentile(without, 0.5), p99Without, Percentile(with, 0.5), p99With,
      p99With / p99Without);

  // Out: the sysop's Esc ends the chat, then the caller declines the file.
  if (!viewer) {
    viewer.emplace(socketPath);
    pump.Until(
        &*viewer, [&] { return viewer->greeted.load(); }, "the door's answer");
  }
  viewer->Key("\x1b");
  pump.Clear();
  pump.Caller(&*viewer, "Press (", "the end of the chat");
  WriteAll(caller.master, "\r");
  pump.Clear();
  pump.Caller(&*viewer, "Press (ENTER) to Continue", "the banner again");
  WriteAll(caller.master, "\r");
  pump.Caller(&*viewer, "<Y/n>: ", "the question");
  WriteAll(caller.master, "n");
  viewer.reset();
  AwaitDoorEnd(door, caller.master);

  const double median = Median(toViewer);
  std::printf(
      "goals: idle under 0.1 %% and 10 wakeups/s (see above); full-screen change under "
      "5 ms median: %s (%.3f ms); echo p99 ratio near 1: %.2f\n",
      median < 5.0 ? "met" : "MISSED", median, p99With / p99Without);
  return 0;
}

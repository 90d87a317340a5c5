// What drawing the cell screen on the sysop's terminal costs: time and bytes
// per Present for a typed character, a status row, a whole new screen and no
// change, with the renderer on a real pty (80 x 25, TERM=xterm-256color).
//
//   bench_terminal_render [presents=5000]
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/environment.h"
#include "platform/screen/screen.h"
#include "platform/terminal/terminal.h"

namespace {

using namespace dalwick::platform;
using Clock = std::chrono::steady_clock;

// One measured workload. RunChild times a run of `change` plus Present, and main divides the bytes
// the pty carried in that run by the number of presents.
struct Scenario {
  const char* name;
  // Changes the screen before Present number i.
  void (*change)(CellScreen& screen, int i);
};

// The order matters: reports carry no name, so main pairs the nth time after the first drawing
// with the nth entry here.
const Scenario kScenarios[] = {
    {"one character typed",
     [](CellScreen& s, int i) {
       // Column and letter wrap at different lengths, so a cell met again gets another character:
       // column 1 gets 'A' at i = 0 and 'C' at i = 80. At i = 79 the cursor wraps to column 1.
       s.Put(10, 1 + i % 80, Cell{static_cast<std::uint8_t>('A' + i % 26), 0x1E});
       s.SetCursor(10, 1 + (i + 1) % 80);
     }},
    {"status row rewritten",
     [](CellScreen& s, int i) {
       const std::string text = "Time left: " + std::to_string(i % 1000) + " minutes";
       // Runs to column 80 so that blanks cover the tail of a longer text, as when 999 is followed
       // by 0.
       for (int col = 1; col <= 80; ++col) {
         const std::uint8_t ch = col <= static_cast<int>(text.size()) ? text[col - 1] : ' ';
         s.Put(24, col, Cell{ch, 0x70});
       }
     }},
    {"whole screen new",
     [](CellScreen& s, int i) {
       for (int row = 1; row <= 25; ++row) {
         for (int col = 1; col <= 80; ++col) {
           // Both the character and the attribute step with i, so every cell differs from the
           // Present before; the mask keeps the attribute's top bit clear.
           s.Put(row, col,
                 Cell{static_cast<std::uint8_t>(0xB0 + (row + col + i) % 4),
                      static_cast<std::uint8_t>((row + i) & 0x7F)});
         }
       }
     }},
    {"nothing changed", [](CellScreen&, int) {}},
};

// In the child, on the pty: runs every scenario and reports its time on `report`.
int RunChild(int report, int presents) {
  ProcessEnvironment env;
  TerminalSession term(env, false);
  if (term.Headless()) return 2;
  CellScreen screen;
  screen.AttachRenderer(term.Renderer());
  // Draws everything once up front, so that the first scenario pays only for its own changes.
  screen.Present();
  tcdrain(STDOUT_FILENO);
  // The first report is the first whole drawing, which the parent leaves out.
  if (write(report, "0\n", 2) < 0) return 3;
  for (const Scenario& scenario : kScenarios) {
    const auto start = Clock::now();
    for (int i = 0; i < presents; ++i) {
      scenario.change(screen, i);
      screen.Present();
    }
    // Taken before the drain, which leaves the final wait for the pty to empty out of the time.
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    tcdrain(STDOUT_FILENO);
    const std::string line = std::to_string(ns / presents) + "\n";
    if (write(report, line.data(), line.size()) < 0) return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int presents = argc > 1 ? std::atoi(argv[1]) : 5000;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return 1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  setenv("TERM", "xterm-256color", 1);
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return 1;
  if (pid == 0) {
    close(pipeFds[0]);
    // Leaves without flushing stdio or running exit handlers copied from the parent; `term` is
    // already destroyed when RunChild returns.
    _exit(RunChild(pipeFds[1], presents));
  }
  // While the parent held this end, the pipe would never read as ended after the child exits, and
  // the loop would wait for its poll timeout.
  close(pipeFds[1]);
  std::printf("%-22s %12s %14s\n", "Present", "ns each", "bytes each");
  long long bytes = 0;
  std::string results;
  std::size_t scenario = 0;
  bool firstDrawing = true;
  for (;;) {
    pollfd fds[2] = {{master, POLLIN, 0}, {pipeFds[0], POLLIN, 0}};
    if (poll(fds, 2, 10000) <= 0) break;
    char buffer[65536];
    if (fds[0].revents & POLLIN) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) bytes += n;
    }
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      // The child drained its output before reporting: everything is counted.
      for (;;) {
        pollfd m{master, POLLIN, 0};
        if (poll(&m, 1, 0) <= 0 || !(m.revents & POLLIN)) break;
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes += n;
      }
      const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      // A read may bring part of a line or several, so the rest stays in `results` until its
      // newline comes.
      results.append(buffer, static_cast<std::size_t>(n));
      std::size_t end;
      while ((end = results.find('\n')) != std::string::npos && scenario < std::size(kScenarios)) {
        if (firstDrawing) {
          std::printf("%-22s %12s %14lld\n", "first whole drawing", "", bytes);
          firstDrawing = false;
          results.erase(0, end + 1);
          bytes = 0;
          continue;
        }
        std::printf("%-22s %12.0f %14.1f\n", kScenarios[scenario].name,
                    std::atof(results.substr(0, end).c_str()),
                    static_cast<double>(bytes) / presents);
        results.erase(0, end + 1);
        bytes = 0;
        ++scenario;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Succeeds only if the child exited with 0 and a row was printed for each scenario; a headless
  // terminal (child status 2) gives 1.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && scenario == std::size(kScenarios) ? 0 : 1;
}

// The attach viewer during a transfer, on real terminals (two private tmux
// servers): the door's screen in one, `dalwick attach` in the other, and a
// Zmodem send to rz that the test holds still. Whenever the door's screen
// rests (the caller's line stopped mid-file, the menu after the file), the
// viewer's screen is the same, cell by cell and colour by colour.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "tests/door_end_to_end.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {
namespace {

using std::chrono::milliseconds;

// Copies between the caller's end of the line and the receiver while `open`
// holds, the door's bytes paced to about a megabyte a second as on a slower
// line; held, it reads neither side, so the sender soon stands still. Ends
// when the receiver closes its end or `stop` is set.
void GatedRelay(int line, int receiver, const std::atomic<bool>& open,
                const std::atomic<bool>& stop) {
  using Clock = std::chrono::steady_clock;
  constexpr double kBytesPerSecond = 1024 * 1024;
  char buffer[4096];
  while (!stop) {
    if (!open) {
      pollfd none{-1, 0, 0};
      poll(&none, 0, 10);
      continue;
    }
    pollfd fds[2] = {{receiver, POLLIN, 0}, {line, POLLIN, 0}};
    if (poll(fds, 2, 10) <= 0) continue;
    if (fds[0].revents != 0) {
      const ssize_t n = read(receiver, buffer, sizeof buffer);
      if (n <= 0) return;
      WriteAll(line, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    if (fds[1].revents != 0 && open) {
      const ssize_t n = read(line, buffer, sizeof buffer);
      if (n <= 0) return;
      const Clock::time_point due =
          Clock::now() + std::chrono::duration_cast<Clock::duration>(
                             std::chrono::duration<double>(n / kBytesPerSecond));
      if (send(receiver, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) return;
      std::this_thread::sleep_until(due);
    }
  }
}

// A pane's cells as the eye sees them: each character with its colours,
// read from the pane's rows with their colour sequences. Two terminals may
// draw the same screen with other sequences (a blank in the default colour
// or in light grey), so a blank keeps only its background, and the default
// colours count as light grey on black; blanks at a row's end are left out.
std::vector<std::string> Cells(const std::vector<std::string>& rows) {
  std::vector<std::string> cells;
  for (const std::string& row : rows) {
    std::string fg = "37", bg = "40", bold;
    std::string out;
    for (std::size_t i = 0; i < row.size();) {
      if (row[i] == '\x1b' && i + 1 < row.size() && row[i + 1] == '[') {
        const std::size_t end = row.find('m', i);
        if (end == std::string::npos) break;
        std::stringstream params(row.substr(i + 2, end - i - 2));
        std::vector<std::string> codes;
        for (std::string code; std::getline(params, code, ';');) codes.push_back(code);
        if (codes.empty()) codes.push_back("0");
        for (std::size_t k = 0; k < codes.size(); ++k) {
          const std::string& c = codes[k];
          if (c == "0" || c.empty())
            fg = "37", bg = "40", bold.clear();
          else if (c == "1")
            bold = "1";
          else if (c == "22")
            bold.clear();
          else if (c == "39")
            fg = "37";
          else if (c == "49")
            bg = "40";
          else if ((c == "38" || c == "48") && k + 2 < codes.size()) {
            (c == "38" ? fg : bg) = codes[k + 1] + ":" + codes[k + 2];
            k += 2;
          } else if (c.size() == 2 && (c[0] == '3' || c[0] == '9'))
            fg = c;
          else if ((c.size() == 2 && c[0] == '4') || (c.size() == 3 && c[0] == '1'))
            bg = c;
        }
        i = end + 1;
        continue;
      }
      std::size_t length = 1;  // a UTF-8 character whole
      while (i + length < row.size() &&
             (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80) {
        ++length;
      }
      const std::string ch = row.substr(i, length);
      out += ch == " " ? "[ " + bg + "]" : "[" + ch + " " + fg + bold + "/" + bg + "]";
      i += length;
    }
    // Blanks at a row's end may or may not be captured.
    while (out.ends_with("[ 40]")) out.resize(out.size() - 5);
    cells.push_back(out);
  }
  return cells;
}

// True once the door's screen has stood still between two looks and the
// viewer shows the very same cells, colours included.
bool ViewerShowsTheRestingDoor(const TmuxSession& door, const TmuxSession& viewer,
                               std::vector<std::string>& last) {
  const std::vector<std::string> now = Cells(door.Rows(/*escapes=*/true));
  const bool resting = now == last;
  last = now;
  return resting && Cells(viewer.Rows(/*escapes=*/true)) == now;
}

std::string Joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST(AttachViewerDuringATransfer, ShowsTheDoorsScreenCellByCellWheneverItRests) {
  DoorVisit visit(4 * 1024 * 1024);
  PtyPair line = OpenPty();
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  TmuxSession::Options doorOptions;
  doorOptions.command = {BinDir() + "/dalwick", "DALWICK.CFG"};
  doorOptions.env = {{"TERM", "xterm-256color"},
                     {"LANG", "C.UTF-8"},
                     {"DALWICK_LINE", line.slavePath},
                     {"PATH", path},
                     {"ASAN_OPTIONS", asan}};
  doorOptions.workDir = visit.dir_.string();
  TmuxSession door(doorOptions);
  ASSERT_TRUE(door.Started());
  visit.caller_ = line.master.get();
  visit.ToTheMenu();

  TmuxSession::Options viewerOptions;
  viewerOptions.command = {BinDir() + "/dalwick", "attach", "1"};
  viewerOptions.env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}, {"ASAN_OPTIONS", asan}};
  viewerOptions.workDir = visit.dir_.string();
  TmuxSession viewer(viewerOptions);
  ASSERT_TRUE(viewer.Started());
  ASSERT_TRUE(viewer.WaitFor("To Proceed With Download", std::chrono::seconds(20)))
      << viewer.Capture();

  visit.Type("3");
  visit.Expect("Press (ENTER) to Continue");
  visit.Type("\r");
  FdPair relay = OpenSocketPair();
  Child receiver({"rz", "-q"}, {"PATH=/usr/bin:/bin"}, visit.dir_ / "caller",
                 {{relay.second.get(), 0}, {relay.second.get(), 1}});
  relay.second.Reset();
  std::atomic<bool> open = true, stop = false;
  std::thread relaying([&] { GatedRelay(line.master.get(), relay.first.get(), open, stop); });
  struct StopAndJoin {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~StopAndJoin() {
      stop = true;
      thread.join();
    }
  } joinedAtEnd{stop, relaying};

  // Mid-file: the progress rows are up, then the caller's line stops.
  ASSERT_TRUE(door.WaitUntil(
      [&] {
        const std::string screen = door.Capture();
        return screen.find("Sent:") != std::string::npos &&
               screen.find("(0%)") == std::string::npos &&
               screen.find("(100%)") == std::string::npos;
      },
      std::chrono::seconds(60)))
      << door.Capture();
  open = false;
  std::vector<std::string> last;
  const bool sameMidFile = door.WaitUntil(
      [&] { return ViewerShowsTheRestingDoor(door, viewer, last); }, std::chrono::seconds(20));
  EXPECT_TRUE(sameMidFile) << "door:\n"
                           << Joined(door.Rows()) << "viewer:\n"
                           << Joined(viewer.Rows());
  EXPECT_NE(Joined(viewer.Rows()).find("File:      " + (visit.dir_ / "KEY.BIN").string()),
            std::string::npos)
      << Joined(viewer.Rows());

  // The rest of the file, then the menu again on both screens.
  open = true;
  EXPECT_EQ(receiver.Wait(std::chrono::seconds(60)), 0);
  EXPECT_TRUE(ReadFile(visit.dir_ / "caller" / "KEY.BIN") == visit.key_);
  visit.Expect("To Proceed With Download: ");
  last.clear();
  const bool sameAtTheMenu = door.WaitUntil(
      [&] { return ViewerShowsTheRestingDoor(door, viewer, last); }, std::chrono::seconds(20));
  EXPECT_TRUE(sameAtTheMenu) << "door:\n"
                             << Joined(door.Rows()) << "viewer:\n"
                             << Joined(viewer.Rows());
  visit.Type("Q");
  EXPECT_TRUE(door.WaitForExit(std::chrono::seconds(15)));
}

}  // namespace
}  // namespace dalwick::testing

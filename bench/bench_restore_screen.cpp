// What bringing both screens back after a chat or the shell costs: RestoreScreen
// of a text window with one colour, with a coloured word on every row, and with
// a colour change at every cell (the worst case), in bytes to the caller and time.
//
//   bench_restore_screen [rounds=2000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/screen_save.h"
#include "platform/base/clock.h"
#include "platform/keys/keyboard.h"
#include "platform/line/line.h"
#include "platform/line/waiter.h"
#include "platform/screen/screen.h"
#include "record/caller_session.h"

namespace {

using Steady = std::chrono::steady_clock;
using namespace dalwick;

// Counts what the caller would receive.
class CountingLine : public platform::Line {
 public:
  std::string Open(const platform::LineChoice&, const platform::LineModes&) override { return ""; }
  void Close() override {}
  void SendString(std::string_view bytes) override {
    ++sends;
    bytes_ += static_cast<long long>(bytes.size());
  }
  bool CharAvailable() override { return false; }
  int ReadChar() override { return 0; }
  void FlushInput() override {}
  bool CarrierLost() override { return false; }
  int WaitHandle() const override { return -1; }
  platform::ChildHandles StartTransfer() override { return {}; }
  long long sends = 0;
  long long bytes_ = 0;
};

class NoWait : public platform::InputWaiter {
 public:
  void Wait(std::chrono::milliseconds) override {}
};

// A saved screen whose cell (row, col) has the attribute `look` gives.
template <class Look>
console::ScreenBuffer Screen(Look look) {
  console::ScreenBuffer buffer{};
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      buffer[(row - 1) * 80 + (col - 1)] =
          platform::Cell{static_cast<std::uint8_t>('A' + (row + col) % 26), look(row, col)};
    }
  }
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 2000;
  record::CallerSession session;
  session.ansiGraphics = true;
  session.colorMode = true;
  session.screenDisplay = true;
  CountingLine line;
  platform::CellScreen screen;
  screen.SetWindow(1, 23);
  platform::NoKeyboard keyboard;
  platform::SystemClock clock;
  NoWait waiter;
  console::Console console{session, line, screen, keyboard, clock, waiter};

  struct Case {
    const char* name;
    console::ScreenBuffer buffer;
  } cases[] = {
      {"one colour", Screen([](int, int) { return platform::Attribute(7, 0); })},
      {"a coloured word a row", Screen([](int, int col) {
         return col >= 30 && col < 36 ? platform::Attribute(14, 1) : platform::Attribute(7, 0);
       })},
      {"a new colour every cell",
       Screen([](int row, int col) { return platform::Attribute((row + col) % 16, col % 8); })},
  };
  for (const Case& c : cases) {
    line.sends = 0;
    line.bytes_ = 0;
    const auto start = Steady::now();
    for (int i = 0; i < rounds; ++i) console::RestoreScreen(console, c.buffer);
    const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    std::printf("%-26s %8.1f us/restore  %7.0f sends  %8.0f bytes to the caller\n", c.name,
                seconds * 1e6 / rounds, double(line.sends) / rounds, double(line.bytes_) / rounds);
  }
  return 0;
}

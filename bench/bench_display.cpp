// What one line of output costs: DisplayAt building a positioned, coloured
// line (plain, with colour codes, blinking) and handing it to the caller's
// line and the local screen's ANSI interpreter, and a full box with shadow.
//
//   bench_display [lines=200000]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/box.h"
#include "console/console.h"
#include "console/display.h"
#include "platform/base/clock.h"
#include "platform/keys/keyboard.h"
#include "platform/line/line.h"
#include "platform/line/waiter.h"
#include "platform/screen/screen.h"
#include "record/caller_session.h"

using dalwick::console::Color;
using dalwick::console::Colors;

namespace {

using Steady = std::chrono::steady_clock;
using namespace dalwick;

// Counts what the caller would receive.
class CountingLine : public platform::Line {
 public:
  std::string Open(const platform::LineChoice&, const platform::LineModes&) override { return ""; }
  void Close() override {}
  // Only the length is added up and the bytes are dropped, so the timings hold the cost of
  // building the output and none of a real device's.
  void SendString(std::string_view bytes) override {
    ++sends;
    bytes_ += bytes.size();
  }
  // No input ever shows up on this line, and the carrier below never drops, so neither can cut a
  // timed run short.
  bool CharAvailable() override { return false; }
  int ReadChar() override { return 0; }
  void FlushInput() override {}
  bool CarrierLost() override { return false; }
  int WaitHandle() const override { return -1; }
  platform::ChildHandles StartTransfer() override { return {}; }
  // Running totals, public because Measure zeroes them before a case and reads them after it.
  long long sends = 0;
  long long bytes_ = 0;
};

// Returns at once, so a wait made through it adds no sleep to the timings.
class NoWait : public platform::InputWaiter {
 public:
  void Wait(std::chrono::milliseconds) override {}
};

// Runs body count times with the index 0 to count - 1 and prints averages per call. The body's own
// type is a template parameter, so the loop adds no type-erased call to what it times.
template <class F>
void Measure(const char* name, long long count, CountingLine& line, F&& body) {
  // Without this reset, the sends and bytes of the case before would be counted into this one's
  // averages.
  line.sends = 0;
  line.bytes_ = 0;
  const auto start = Steady::now();
  for (long long i = 0; i < count; ++i) body(i);
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  std::printf("%-28s %10.0f calls/s  %7.2f us/call  %5.1f sends/call  %6.1f bytes/call\n", name,
              count / seconds, seconds * 1e6 / count, double(line.sends) / count,
              double(line.bytes_) / count);
}

}  // namespace

int main(int argc, char** argv) {
  const long long lines = argc > 1 ? std::atoll(argv[1]) : 200000;
  record::CallerSession session;
  session.ansiGraphics = true;
  session.colorMode = true;
  session.screenDisplay = true;
  CountingLine line;
  platform::CellScreen screen;
  // The same 1 to 23 as the rows written below: i % 23 + 1 gives 1 for i = 0, 23 for i = 22, and 1
  // again for i = 23.
  screen.SetWindow(1, 23);
  platform::NoKeyboard keyboard;
  platform::SystemClock clock;
  NoWait waiter;
  // Declared after everything it is given, so it is destroyed before them.
  console::Console console{session, line, screen, keyboard, clock, waiter};

  const std::string plain = "Welcome to the door, John! Your file is waiting for you.";
  const std::string coded = " Press (%}ENTER}) to Continue, @John@, or *^Q^ to ~quit~ now ";
  Measure("DisplayAt plain", lines, line, [&](long long i) {
    console::DisplayAt(console, plain, {.fg = Color::kYellow, .bg = Color::kBlue},
                       {.row = int(i % 23) + 1, .col = 1});
  });
  // The colours argument is left at its defaults; colorCodes has the codes inside the text
  // interpreted, and center adds the centring to the cost.
  Measure("DisplayAt colour codes", lines, line, [&](long long i) {
    console::DisplayAt(console, coded, {},
                       {.row = int(i % 23) + 1, .col = 1, .center = true, .colorCodes = true});
  });
  // The index goes unused: no row is given, and each call ends its line with newLine instead of
  // cycling through fixed rows.
  Measure("DisplayAt blink + newline", lines, line, [&](long long) {
    console::DisplayAt(console, plain, {.fg = Color::kLightRed, .blink = true},
                       {.col = 1, .newLine = true});
  });
  // One call draws a whole box, so a fiftieth of the count is enough: 200000 lines make 4000
  // boxes, and the printed figures are per box. Both edges count in the size: rows 6 to 13 are 8,
  // columns 2 to 78 are 77.
  Measure("BoxIt 8x77 shadowed", lines / 50, line, [&](long long) {
    console::BoxIt(console, {.top = 6, .left = 2, .bottom = 13, .right = 78},
                   {.border = console::BoxBorder::kDouble,
                    .fill = Colors{.fg = Color::kBlue, .bg = Color::kLightGrey},
                    .fillChar = '\xB0',
                    .shadow = Color::kBlack,
                    .title = "Download Menu",
                    .titleColors = {.fg = Color::kYellow}});
  });
  return 0;
}

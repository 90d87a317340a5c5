// The terminal check on a real socket when the caller's negotiation arrives
// just as the door looks for a hang-up: a client that, like C-Kermit, sends
// WILL KERMIT and answers the cursor request only once that is refused. The
// hang-up check reads what waits into the line; the wait after it must not
// sleep with it there.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "console/terminal_detect.h"
#include "platform/base/clock.h"
#include "platform/keys/keyboard.h"
#include "platform/line/poll_waiter.h"
#include "platform/line/port_line.h"
#include "platform/line/telnet_filter.h"
#include "platform/screen/screen.h"
#include "record/caller_session.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

using namespace std::chrono_literals;
using namespace platform::telnet;

std::string Cmd(std::uint8_t verb, std::uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

constexpr std::uint8_t kKermit = 47;

// The caller's bytes are put on the wire by the hook at the moment the door
// looks for a hang-up, before the line looks.
class LineWithAHangUpHook : public platform::PortLine {
 public:
  bool CarrierLost() override {
    if (atHangUpCheck) std::exchange(atHangUpCheck, nullptr)();
    return PortLine::CarrierLost();
  }
  std::function<void()> atHangUpCheck;
};

TEST(LateAnswer, ANegotiationThatArrivesAtTheHangUpCheckIsAnsweredAtOnceAndTheScreenIsRight) {
  struct Case {
    const char* name;
    std::string atCheck;   // what the client has sent when the door looks for a hang-up
    bool waitsForRefusal;  // answers the cursor request only after DONT KERMIT
  };
  const Case cases[] = {
      {"WILL KERMIT, the report after its refusal", Cmd(kWill, kKermit), true},
      {"the cursor report, and then silence", "\x1B[1;1R", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FdPair tcp = OpenTcpPair();
    LineWithAHangUpHook line;
    platform::LineSettings settings{.line = "fd:" + std::to_string(tcp.first.get())};
    settings.telnet = platform::TelnetSetting::kOn;
    ASSERT_EQ(line.Open(platform::ChooseLine(settings, {}), {}), "");
    const int client = tcp.second.get();
    line.atHangUpCheck = [&] { WriteAll(client, c.atCheck); };
    // The client: it sees the door's cursor requests and answers them as a
    // UTF-8 terminal at row 1, column 1 (the probe moves it one column).
    std::thread terminal([&] {
      if (c.waitsForRefusal) {
        const std::string refused = ReadUntil(client, Cmd(kDont, kKermit), 20s);
        if (refused.find(Cmd(kDont, kKermit)) == std::string::npos) return;
        WriteAll(client, "\x1B[1;1R");
      }
      const std::string probe = ReadUntil(client, "\xC3\xA9\x1B[6n", 20s);
      if (probe.find("\xC3\xA9\x1B[6n") != std::string::npos) WriteAll(client, "\x1B[1;2R");
    });
    record::CallerSession session;
    session.localMode = false;
    platform::CellScreen screen;
    platform::NoKeyboard keyboard;
    platform::SystemClock clock;
    platform::PollWaiter waiter(line, keyboard);
    console::Console console{session, line, screen, keyboard, clock, waiter};
    // Longer than any loaded machine needs: a wait that slept on the held
    // bytes runs into it, and the answers come too late.
    const console::TerminalAnswer answer =
        console::DetectTerminal(console, {.askUtf8 = true, .limit = 15s});
    terminal.join();
    EXPECT_TRUE(answer.ansi);
    EXPECT_EQ(answer.utf8, std::optional<bool>(true));
  }
}

}  // namespace
}  // namespace dalwick::testing

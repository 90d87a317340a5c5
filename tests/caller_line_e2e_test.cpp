// The built door with today's callers: a real telnet client in tmux through
// a TCP listener, terminals that answer the start-up's questions (or not),
// and a DOOR.SYS with COM0: for a caller the sysop's DALWICK_LINE names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "common/cp437.h"
#include "door/banner.h"
#include "platform/line/telnet_filter.h"
#include "platform/line/transfer_relay.h"
#include "tests/door_end_to_end.h"
#include "tests/support/listener.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {
namespace {

class CallerLineEndToEnd : public ::testing::Test, public DoorVisit {};

TEST_F(CallerLineEndToEnd, ATelnetClientGetsCleanUtf8ScreensAndEnterIsOneKey) {
  Listener listener;
  TmuxSession tmux({.command = {"telnet", "-8", "127.0.0.1", std::to_string(listener.port())},
                    .env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}}});
  ASSERT_TRUE(tmux.Started());
  UniqueFd accepted = listener.Accept();
  ASSERT_GE(accepted.get(), 0) << tmux.Capture();
  // As a BBS's telnet server hands a connection over: telnet on by the setting.
  Start({"DALWICK_LINE=fd:3", "DALWICK_TELNET=on"}, {{accepted.get(), 3}});
  accepted.Reset();

  ASSERT_TRUE(tmux.WaitFor("to Continue")) << tmux.Capture();
  // The terminal was asked: positioned screens, and the banner's box
  // characters and block letters as their Unicode forms.
  const std::string greeting = tmux.Capture();
  for (int line : {0, 1, 5, 7, 15}) {
    EXPECT_NE(greeting.find(common::Cp437TextToUtf8(door::BannerLines()[line])), std::string::npos)
        << "banner line " << line << " in:\n"
        << greeting;
  }
  EXPECT_EQ(greeting.find("\xC3\xA9"), std::string::npos) << "the probe's character was erased";
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("<Y/n>:")) << tmux.Capture();
  tmux.SendText("Y");
  ASSERT_TRUE(tmux.WaitFor("To Proceed With Download:")) << tmux.Capture();
  tmux.SendText("Q");
  ASSERT_TRUE(tmux.WaitFor("We Hope That You Enjoy")) << tmux.Capture();
  EXPECT_EQ(door_->Wait(), 0);
  // No negotiation byte and no second half of Enter was taken as a key.
  EXPECT_EQ(tmux.Capture().find("Invalid Input!"), std::string::npos) << tmux.Capture();
  ExpectDoorSysWrittenBack();
}

// A caller's terminal played by the test on a socket: what it answers to the
// cursor-position requests, and how the greeting then reaches it.
TEST_F(CallerLineEndToEnd, TheTerminalIsAskedAndTheGreetingFollowsItsAnswer) {
  struct Case {
    const char* name;
    std::vector<std::string> answers;  // one per request; "" for none
    std::chrono::milliseconds delay;
    bool ansi;
    bool utf8;
  };
  using namespace std::chrono_literals;
  const Case cases[] = {
      {"answers at once, UTF-8", {"\x1B[1;1R", "\x1B[1;2R"}, 0ms, true, true},
      {"answers at once, code page", {"\x1B[1;1R", "\x1B[1;3R"}, 0ms, true, false},
      {"answers late, within the second", {"\x1B[1;1R", "\x1B[1;2R"}, 600ms, true, true},
      {"never answers", {}, 0ms, false, false},
      {"answers garbage", {"\x1B[?1;2c", "[junk"}, 0ms, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOnSocket();
    std::string seen;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      const std::string& answer = c.answers[i];
      seen += ReadUntil(caller_, "\x1B[6n", seconds(5));
      ASSERT_NE(seen.find("\x1B[6n"), std::string::npos);
      seen.erase(0, seen.find("\x1B[6n") + 4);
      // Late: the first answer only; the probe's comes at once after it.
      if (c.delay.count() > 0 && i == 0) std::this_thread::sleep_for(c.delay);
      Type(answer);
      if (!c.ansi) break;
    }
    Expect("to Continue");
    const std::string& screen = screen_;
    // ANSI: the screen is cleared by escape; plain: by a form feed.
    EXPECT_EQ(screen.find("\x1B[2J") != std::string::npos, c.ansi) << screen;
    EXPECT_EQ(screen.find('\x0C') != std::string::npos, !c.ansi);
    const std::string corner = c.utf8 ? common::Cp437TextToUtf8("\xDA\xC4\xC4") : "\xDA\xC4\xC4";
    EXPECT_NE(screen.find(corner), std::string::npos) << "the banner in the terminal's characters";
    Type("\r");
    Expect("<Y/n>: ");
    Type("N");
    EXPECT_EQ(door_->Wait(), 0);
    door_.reset();
    screen_.clear();
    early_.clear();
  }
}

TEST_F(CallerLineEndToEnd, ADoorSysWithCom0AndANamedLineIsAWholeRemoteVisit) {
  std::string doorSys = ReadFile(dir_ / "DOOR.SYS");
  doorSys.replace(0, doorSys.find('\n'), "COM0:");
  WriteFile(dir_ / "DOOR.SYS", doorSys);
  StartOnSocket();
  DeliverWith("3");
}

TEST_F(CallerLineEndToEnd, ADoor32SysNamingAnInheritedSocketIsAWholeVisit) {
  // Comm type 2 (telnet) on handle 5, the way a host writes it; no DALWICK_LINE.
  WriteFile(
      dir_ / "DOOR32.SYS",
      "2\r\n5\r\n38400\r\nHost BBS 1.0\r\n12\r\nJohn Smith\r\nJohnny\r\n110\r\n60\r\n1\r\n1\r\n");
  WriteFile(dir_ / "DALWICK.CFG",
            (dir_ / "DOOR32.SYS").string() + "\r\nEnd To End BBS\r\nSam\r\nSysop\r\n");
  sockets_ = OpenSocketPair();
  caller_ = sockets_.first.get();
  // This caller speaks no telnet: the line is found by the drop file alone.
  // From a number far from 5: a socket already numbered 5 would keep its
  // close-on-exec flag through dup2 and be gone in the door.
  UniqueFd high(fcntl(sockets_.second.get(), F_DUPFD_CLOEXEC, 100));
  sockets_.second.Reset();
  Start({"DALWICK_TELNET=off"}, {{high.get(), 5}});
  high.Reset();
  // Emulation 1: ANSI, so the prompts come in colour pieces.
  Expect("to Continue");
  Type("\r");
  Expect("<Y/n>: ");
  Type("Y");
  Expect("To Proceed With Download: ");
  Type("3");
  Expect("to Continue");
  Type("\r");
  EXPECT_EQ(Receive("3"), 0);
  Expect("To Proceed With Download: ");
  Type("Q");
  Expect("We Hope That You Enjoy Your Registered File Or Special Program!");
  EXPECT_EQ(door_->Wait(), 0);
  EXPECT_TRUE(ReadFile(dir_ / "caller" / "KEY.BIN") == key_) << "received file differs";
  EXPECT_NE(ReadFile(dir_ / "DALWICK.LOG").find("John Smith Downloaded"), std::string::npos);
}

TEST_F(CallerLineEndToEnd, ASubnegotiationNeverClosedGivesTheKeysAfterItBackToTheMenu) {
  FdPair tcp = OpenTcpPair();
  UniqueFd high(fcntl(tcp.first.get(), F_DUPFD_CLOEXEC, 100));
  tcp.first.Reset();
  Start({"DALWICK_LINE=fd:3", "DALWICK_TELNET=on", "DALWICK_DETECT=off"}, {{high.get(), 3}});
  high.Reset();
  caller_ = tcp.second.get();
  ToTheMenu();
  // IAC SB and a kilobyte with no IAC SE: the menu's Q after it is a key again.
  using namespace platform::telnet;
  Type(std::string{char(kIac), char(kSb), 24} +
       std::string(platform::TelnetFilter::kMostSubnegotiation - 1, 'x') + "Q");
  Expect("We Hope That You Enjoy Your Registered File Or Special Program!");
  EXPECT_EQ(door_->Wait(), 0);
}

TEST_F(CallerLineEndToEnd, EveryProtocolThroughTheDoorOnATelnetLineDeliversTheFileIntact) {
  // The flagged file holds 0xFF, CR NUL and the protocols' own control bytes.
  for (std::size_t i = 0; i + 8 < key_.size(); i += 97)
    key_.replace(i, 8, "\xFF\xFF\r\0\x18\x11\x13\r", 8);
  WriteFile(dir_ / "KEY.BIN", key_);
  for (const char* key : {"1", "2", "3"}) {
    SCOPED_TRACE(key);
    fs::remove(dir_ / "caller" / "KEY.BIN");
    fs::remove(dir_ / "DALWICK.LOG");
    FdPair tcp = OpenTcpPair();
    UniqueFd high(fcntl(tcp.first.get(), F_DUPFD_CLOEXEC, 100));
    tcp.first.Reset();
    Start({"DALWICK_LINE=fd:3", "DALWICK_TELNET=on", "DALWICK_DETECT=off"}, {{high.get(), 3}});
    high.Reset();
    // The caller's telnet client: its own filter between the line and the
    // screen, keys and receiver.
    platform::TelnetFilter client;
    platform::TransferRelay relay(tcp.second.get(), tcp.second.get(), client);
    caller_ = relay.driverHandles().in;
    DeliverWith(key);
    door_.reset();
    screen_.clear();
    early_.clear();
  }
}

}  // namespace
}  // namespace dalwick::testing

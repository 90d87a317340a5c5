// Stdio hosts behind Debian's telnetd (-E) and sshd (a ForceCommand), with
// the real telnet and ssh clients in a tmux pane as the caller. A wrapper that
// forgot DALWICK_LINE=stdio leaves the door on the drop file's COM1 with the
// remote login's terminal on its standard input: that terminal is never taken
// for the sysop's screen, so the caller sees no status rows and F5 gives the
// caller no shell. A wrapper that sets it gives the caller the door and
// nothing else: the door's and the driver's words on standard error (the
// caller's pty) go to TOLVANE.ERR instead.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pty_pair.h"
#include "tests/support/remote_login_host.h"

namespace dalwick::testing {
namespace {

using namespace std::chrono_literals;

// What only the sysop's console would put on a screen.
constexpr const char* kSysopsOnly[] = {"HOME=Help", "Times On=", "Sysop has exited to DOS",
                                       "shell-42"};

class MisconfiguredStdioHost : public ::testing::TestWithParam<LoginDaemon> {};

TEST_P(MisconfiguredStdioHost, GivesTheCallerNoSysopConsole) {
  if (const std::string why = Unavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  // The serial port the drop file names, where nobody calls.
  PtyPair com1 = OpenPty();
  RemoteLoginHost host(GetParam(), {"DALWICK_COM1=" + com1.slavePath});
  ASSERT_EQ(host.Connect(), "");
  const TmuxSession& caller = host.Caller();

  std::string onCom1 = ReadUntil(com1.master.get(), "Press (ENTER) to Continue", 60s);
  ASSERT_NE(onCom1.find("Press (ENTER) to Continue"), std::string::npos)
      << onCom1 << "\ncaller's screen:\n"
      << caller.Capture();
  // The caller presses the sysop's shell key and types what a shell would run.
  caller.SendKeys({"F5"});
  caller.SendText("echo shell-$((6*7))");
  caller.SendKeys({"Enter"});
  // Nothing takes the caller's terminal: its own echo shows what was typed.
  ASSERT_TRUE(caller.WaitFor("echo shell-$((6*7))", 30s)) << caller.Capture();
  std::string seen = caller.Capture();

  // The visit goes on and ends on COM1.
  WriteAll(com1.master.get(), "\r");
  onCom1 += ReadUntil(com1.master.get(), "<Y/n>: ", 60s);
  WriteAll(com1.master.get(), "Y");
  onCom1 += ReadUntil(com1.master.get(), "To Proceed With Download: ", 60s);
  WriteAll(com1.master.get(), "Q");
  onCom1 += ReadUntil(com1.master.get(), "Enjoy Your Registered File", 60s);
  ASSERT_NE(onCom1.find("Enjoy Your Registered File"), std::string::npos) << onCom1;
  EXPECT_TRUE(host.WaitForDoorEnd());
  EXPECT_TRUE(caller.WaitFor(RemoteLoginHost::kClientEnded, 60s)) << caller.Capture();
  seen += caller.Capture() + host.CallerReceived();

  for (const char* text : kSysopsOnly) {
    EXPECT_EQ(seen.find(text), std::string::npos) << "\"" << text << "\" on:\n" << seen;
    EXPECT_EQ(onCom1.find(text), std::string::npos) << "\"" << text << "\" on COM1";
  }
  // The refusal is said once, where the sysop reads it, with every sign the
  // daemon left: its session, sshd's environment, its login record.
  const std::string log = ReadFile(host.Node() / "TOLVANE.ERR");
  EXPECT_NE(log.find("is not taken for the sysop's screen"), std::string::npos) << log;
  EXPECT_NE(log.find("DALWICK_LINE=stdio"), std::string::npos) << log;
  std::vector<std::string> signs;
  if (GetParam() == LoginDaemon::kTelnetd) {
    signs = {"telnetd started its session"};
    if (host.KeepsLoginRecords()) signs.push_back("a telnet login record from ");
  } else if (GetParam() == LoginDaemon::kLogin) {
    signs = {"a login record from remote.example"};
  } else {
    signs = {"SSH_TTY names it, ssh from 127.0.0.1", "sshd started its session"};
    if (host.KeepsLoginRecords()) signs.push_back("a login record from 127.0.0.1");
  }
  for (const std::string& sign : signs) {
    EXPECT_NE(log.find(sign), std::string::npos) << "no \"" << sign << "\" in: " << log;
  }
}

class StdioHost : public ::testing::TestWithParam<LoginDaemon> {};

TEST_P(StdioHost, PutsNoStandardErrorLineOnTheCallersScreen) {
  if (const std::string why = Unavailable(GetParam()); !why.empty()) GTEST_SKIP() << why;
  // An attach folder that is not there and a driver that is not there: two
  // lines on standard error, one at the start and one at the transfer.
  RemoteLoginHost host(GetParam(), {"DALWICK_LINE=stdio", "DALWICK_ATTACH_DIR=/nonexistent/attach",
                                    "DALWICK_DSZ=/nonexistent/dsz"});
  ASSERT_EQ(host.Connect(), "");
  const TmuxSession& caller = host.Caller();
  std::string seen;
  // Waits for a text on the caller's screen, keeps the screen, types keys.
  auto step = [&](std::string_view text, std::string_view keys) {
    if (!caller.WaitFor(text, 60s)) return false;
    seen += caller.Capture();
    if (!keys.empty()) caller.SendText(keys);
    return true;
  };
  for (const auto& [text, keys] :
       std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"Press (ENTER) to Continue", "\r"},
           {"<Y/n>", "Y"},
           {"To Proceed With Download", "3"},
           {"Now!", "\r"},
           {"Could Not Be Started", "\r"},
           {"To Proceed With Download", "Q"},
           {RemoteLoginHost::kClientEnded, ""},
       }) {
    ASSERT_TRUE(step(text, keys)) << "waiting for \"" << text << "\":\n" << caller.Capture();
  }
  EXPECT_TRUE(host.WaitForDoorEnd());
  seen += host.CallerReceived();
  for (const char* text : {"dalwick:", "dalwick attach", "cannot run", "No such file"}) {
    EXPECT_EQ(seen.find(text), std::string::npos) << "\"" << text << "\" on:\n" << seen;
  }
  const std::string log = ReadFile(host.Node() / "TOLVANE.ERR");
  EXPECT_NE(log.find("dalwick: no attaching to this node"), std::string::npos) << log;
  EXPECT_NE(log.find("dalwick: cannot run the protocol driver /nonexistent/dsz"), std::string::npos)
      << log;
}

std::string DaemonName(const ::testing::TestParamInfo<LoginDaemon>& info) {
  return info.param == LoginDaemon::kTelnetd ? "telnetd"
         : info.param == LoginDaemon::kSshd  ? "sshd"
                                             : "login";
}

INSTANTIATE_TEST_SUITE_P(Daemons, MisconfiguredStdioHost,
                         ::testing::Values(LoginDaemon::kTelnetd, LoginDaemon::kSshd,
                                           LoginDaemon::kLogin),
                         DaemonName);
INSTANTIATE_TEST_SUITE_P(Daemons, StdioHost,
                         ::testing::Values(LoginDaemon::kTelnetd, LoginDaemon::kSshd), DaemonName);

}  // namespace
}  // namespace dalwick::testing

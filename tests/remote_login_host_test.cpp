// Stdio hosts behind Debian's telnetd (-E) and sshd (a ForceCommand), with
// the real telnet and ssh clients in a tmux pane as the caller. A wrapper that
// forgot DALWICK_LINE=stdio leaves the door on the drop file's COM1 with the
// remote login's terminal on its standard input: that terminal is never taken
// for the sysop's screen, so the caller sees no status rows and F5 gives the
// caller no shell.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
  seen += caller.Capture();

  for (const char* text : kSysopsOnly) {
    EXPECT_EQ(seen.find(text), std::string::npos) << "\"" << text << "\" on:\n" << seen;
    EXPECT_EQ(onCom1.find(text), std::string::npos) << "\"" << text << "\" on COM1";
  }
}

INSTANTIATE_TEST_SUITE_P(Daemons, MisconfiguredStdioHost,
                         ::testing::Values(LoginDaemon::kTelnetd, LoginDaemon::kSshd),
                         [](const ::testing::TestParamInfo<LoginDaemon>& info) {
                           return info.param == LoginDaemon::kTelnetd ? "telnetd" : "sshd";
                         });

}  // namespace
}  // namespace dalwick::testing

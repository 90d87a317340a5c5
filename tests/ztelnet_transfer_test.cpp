// Ymodem and Zmodem to ztelnet, a telnet client that runs lrzsz's receiver on
// a pty of its own and plugs it onto the connection: the door on the accepted
// socket, as a BBS's telnet server hands it over, delivers and logs the file
// and is back at the menu, although ztelnet's receiver throws its last answer
// away as it exits.
#include <gtest/gtest.h>

#include <string>

#include "tests/door_end_to_end.h"
#include "tests/support/listener.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {
namespace {

class ZtelnetTransfer : public ::testing::Test, public DoorVisit {};

TEST_F(ZtelnetTransfer, YmodemAndZmodemAreDeliveredLoggedAndBackAtTheMenu) {
  struct Case {
    const char* key;
    const char* receiver;  // ztelnet's command for it
  };
  const Case cases[] = {{"2", "hook rb"}, {"3", "rz"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.receiver);
    fs::remove(dir_ / "caller" / "KEY.BIN");
    fs::remove(dir_ / "DALWICK.LOG");
    WriteFile(dir_ / "DOOR.SYS", LinuxBbsDoorSys());
    Listener listener;
    TmuxSession tmux({.command = {"ztelnet", "127.0.0.1", std::to_string(listener.port())},
                      .env = {{"TERM", "xterm"}, {"LANG", "C.UTF-8"}},
                      .workDir = (dir_ / "caller").string()});
    ASSERT_TRUE(tmux.Started());
    UniqueFd accepted = listener.Accept();
    ASSERT_GE(accepted.get(), 0) << tmux.Capture();
    Start({"DALWICK_LINE=fd:3", "DALWICK_TELNET=on"}, {{accepted.get(), 3}});
    accepted.Reset();
    const auto limit = std::chrono::seconds(60);
    ASSERT_TRUE(tmux.WaitFor("to Continue", limit)) << tmux.Capture();
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("<Y/n>:", limit)) << tmux.Capture();
    tmux.SendText("Y");
    ASSERT_TRUE(tmux.WaitFor("To Proceed With Download:", limit)) << tmux.Capture();
    tmux.SendText(c.key);
    ASSERT_TRUE(tmux.WaitFor("Now!", limit)) << tmux.Capture();
    tmux.SendKeys({"Enter"});
    // ztelnet's file transfer mode (its escape key), then its receiver.
    tmux.SendKeys({"C-Space"});
    ASSERT_TRUE(tmux.WaitFor("zssh >", limit)) << tmux.Capture();
    tmux.SendText(c.receiver);
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(
        tmux.WaitUntil([&] { return fs::exists(dir_ / "DALWICK.LOG"); }, std::chrono::seconds(120)))
        << "no delivery logged:\n"
        << tmux.Capture();
    ASSERT_TRUE(tmux.WaitFor("To Proceed With Download:", limit)) << tmux.Capture();
    EXPECT_TRUE(ReadFile(dir_ / "caller" / "KEY.BIN") == key_) << "received file differs";
    const std::string log = ReadFile(dir_ / "DALWICK.LOG");
    EXPECT_EQ(log.substr(0, log.find(" On ")),
              "John Smith Downloaded " + (dir_ / "KEY.BIN").string());
    EXPECT_EQ(tmux.Capture().find("Not Completed"), std::string::npos) << tmux.Capture();
    tmux.SendText("Q");
    EXPECT_EQ(door_->Wait(), 0);
    door_.reset();
  }
}

}  // namespace
}  // namespace dalwick::testing

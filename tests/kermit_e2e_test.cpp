// C-Kermit, a caller's program that connects straight to the door's socket
// and opens with its own negotiation (WILL KERMIT among it): twenty visits,
// each with the screen right on its UTF-8 terminal.
#include <gtest/gtest.h>

#include <string>

#include "common/cp437.h"
#include "door/banner.h"
#include "tests/door_end_to_end.h"
#include "tests/support/listener.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {
namespace {

class KermitCaller : public ::testing::Test, public DoorVisit {};

TEST_F(KermitCaller, TwentyVisitsStraightToTheSocketEachFindUtf8AndEndInOrder) {
  for (int visit = 1; visit <= 20; ++visit) {
    SCOPED_TRACE("visit " + std::to_string(visit));
    Listener listener;
    // -Y: no initialisation file; -j: a telnet connection; -c: CONNECT.
    TmuxSession tmux(
        {.command = {"kermit", "-Y", "-j", "127.0.0.1:" + std::to_string(listener.port()), "-c"},
         .env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}}});
    ASSERT_TRUE(tmux.Started());
    UniqueFd accepted = listener.Accept();
    ASSERT_GE(accepted.get(), 0) << tmux.Capture();
    // Nothing says telnet: the door finds it by the client's opening.
    Start({"DALWICK_LINE=fd:3"}, {{accepted.get(), 3}});
    accepted.Reset();
    ASSERT_TRUE(tmux.WaitFor("to Continue", std::chrono::seconds(20))) << tmux.Capture();
    const std::string greeting = tmux.Capture();
    EXPECT_NE(greeting.find(common::Cp437TextToUtf8(door::BannerLines()[0])), std::string::npos)
        << "the banner in code page 437 on a UTF-8 terminal:\n"
        << greeting;
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("<Y/n>:")) << tmux.Capture();
    tmux.SendText("N");
    EXPECT_EQ(door_->Wait(), 0);
    door_.reset();
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace dalwick::testing

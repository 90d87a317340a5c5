// What a hostile or broken caller sends on a real telnet socket, through the
// built door: a subnegotiation that never closes, and control strings (a
// window title, a terminal's answers) at the download menu. The door answers
// the next key within seconds and takes nothing inside a control string for
// a menu key.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/door_end_to_end.h"

namespace dalwick::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kMenu = "To Proceed With Download: ";
constexpr std::string_view kFarewell =
    "We Hope That You Enjoy Your Registered File Or Special Program!";

// IAC SB TERMINAL-TYPE IS "x", and no IAC SE ever after it.
const std::string kOpenSubnegotiation("\xFF\xFA\x18\x00x", 5);

TEST_F(DoorEndToEnd, ASubnegotiationNeverClosedGivesTheCallersKeysBackWithinSeconds) {
  extraEnv_ = {"DALWICK_TELNET=on"};
  StartOnSocket();
  Expect("Press (ENTER) to Continue");
  Type("\r");
  Expect("<Y/n>: ");
  Type(kOpenSubnegotiation);
  // The caller presses Y until the door answers: well within the field's
  // three-minute time-out once the subnegotiation is given up.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  std::string seen;
  while (seen.find(kMenu) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    Type("Y");
    seen += ReadUntil(caller_, kMenu, 500ms);
  }
  ASSERT_NE(seen.find(kMenu), std::string::npos) << "no answer to Y:\n" << seen;
  Type("Q");
  early_ = seen.substr(seen.find(kMenu) + kMenu.size());
  Expect(kFarewell);
  EXPECT_EQ(door_->Wait(), 0);
}

TEST_F(DoorEndToEnd, ControlStringsAtTheMenuAreNeverMenuKeys) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a window title (OSC) ended by ST", "\x1B]2;title 2\x1B\\"},
      {"a window title (OSC) ended by BEL", "\x1B]0;1 2 3\a"},
      {"a terminal's answer in a DCS", "\x1BP1$r2m\x1B\\"},
      {"an APC, a PM and an SOS", "\x1B_G3\x1B\\\x1B^1\x1B\\\x1BX2\x1B\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOnSocket();
    ToTheMenu();
    Type(c.bytes + "Q");
    Expect(kFarewell);
    EXPECT_EQ(door_->Wait(), 0);
    EXPECT_EQ(screen_.find("Preparing To Send"), std::string::npos) << "a transfer started";
    EXPECT_EQ(screen_.find("Invalid Input!"), std::string::npos) << screen_;
    door_.reset();
    screen_.clear();
    early_.clear();
  }
}

}  // namespace
}  // namespace dalwick::testing

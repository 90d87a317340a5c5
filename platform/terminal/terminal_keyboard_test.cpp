// Tests for the terminal keyboard: reading, waiting and decoding on a real descriptor.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/keys/keyboard.h"
#include "platform/terminal/terminal.h"

namespace dalwick::platform {
namespace {

// Drives a TerminalKeyboard over a pipe: Type writes bytes at one end, the keyboard reads the
// other, and Readable polls WaitHandle as a waiter would. The fixture opens and closes both ends
// itself. Each test passes a zero Esc delay, so an unfinished sequence is settled at once instead
// of after a wait.
class TerminalKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pipe(fds_), 0); }
  void TearDown() override {
    close(fds_[0]);
    if (fds_[1] >= 0) close(fds_[1]);
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void HangUp() {
    close(fds_[1]);
    // TearDown skips a negative descriptor, so this end is not closed twice.
    fds_[1] = -1;
  }
  static bool Readable(const Keyboard& keyboard) {
    pollfd p{keyboard.WaitHandle(), POLLIN, 0};
    return p.fd >= 0 && poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
  }
  int fds_[2] = {-1, -1};
};

TEST_F(TerminalKeyboardTest, NothingTypedGivesNothingAndNoWake) {
  TerminalKeyboard keyboard(fds_[0], std::chrono::milliseconds(0));
  EXPECT_FALSE(Readable(keyboard));
  EXPECT_EQ(keyboard.ReadKey(), "");
}

TEST_F(TerminalKeyboardTest, KeysOfOneReadStayWakeableUntilAllAreRead) {
  TerminalKeyboard keyboard(fds_[0], std::chrono::milliseconds(0));
  Type("a\x1b[A\x1bOR");
  EXPECT_TRUE(Readable(keyboard));
  EXPECT_EQ(keyboard.ReadKey(), "a");
  // The pipe is empty now, but two decoded keys wait: the handle must say so.
  EXPECT_TRUE(Readable(keyboard));
  EXPECT_EQ(keyboard.ReadKey(), std::string("\0\x48", 2));
  EXPECT_TRUE(Readable(keyboard));
  EXPECT_EQ(keyboard.ReadKey(), std::string("\0\x3d", 2));
  EXPECT_FALSE(Readable(keyboard));
  EXPECT_EQ(keyboard.ReadKey(), "");
}

TEST_F(TerminalKeyboardTest, LoneEscIsEscAfterTheWait) {
  TerminalKeyboard keyboard(fds_[0], std::chrono::milliseconds(0));
  Type("\x1b");
  EXPECT_EQ(keyboard.ReadKey(), "\x1b");
  Type("\x1bx");
  EXPECT_EQ(keyboard.ReadKey(), std::string("\0\x2d", 2));
}

TEST_F(TerminalKeyboardTest, EscAfterAKeyKeepsTheHandleAwake) {
  TerminalKeyboard keyboard(fds_[0], std::chrono::milliseconds(0));
  Type("z\x1b");
  // The Esc may still begin a sequence, so it stays undecoded here; SignalQueued counts it as
  // pending, or a waiter would sleep on the empty pipe.
  EXPECT_EQ(keyboard.ReadKey(), "z");
  EXPECT_TRUE(Readable(keyboard));
  EXPECT_EQ(keyboard.ReadKey(), "\x1b");
  EXPECT_FALSE(Readable(keyboard));
}

TEST_F(TerminalKeyboardTest, HangUpEndsTheKeys) {
  TerminalKeyboard keyboard(fds_[0], std::chrono::milliseconds(0));
  Type("q");
  HangUp();
  // This one call reads the q and then the end of the pipe, and still delivers the q.
  EXPECT_EQ(keyboard.ReadKey(), "q");
  EXPECT_EQ(keyboard.ReadKey(), "");
  EXPECT_EQ(keyboard.WaitHandle(), -1);
}

TEST_F(TerminalKeyboardTest, DiscardDropsWhatWaits) {
  TerminalKeyboard keyboard(fds_[0], std::chrono::milliseconds(0));
  Type("abc\x1b[");
  // Discard flushes the unfinished Esc [ so that it is dropped too; left pending, it would take
  // the d typed below as its ending.
  keyboard.Discard();
  EXPECT_FALSE(Readable(keyboard));
  EXPECT_EQ(keyboard.ReadKey(), "");
  Type("d");
  EXPECT_EQ(keyboard.ReadKey(), "d");
}

}  // namespace
}  // namespace dalwick::platform

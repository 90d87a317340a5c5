// Field input: answers, refused keys, time-outs across midnight, the time
// limits, carrier loss, the port refresh and the pause prompts.
#include "console/input_field.h"

#include <gtest/gtest.h>

#include <string>

#include "common/program_exit.h"
#include "console/door_clock.h"
#include "console/session_ending_names.h"
#include "tests/support/fakes.h"

namespace dalwick::console {
namespace {

using testing::FakeClock;
using testing::FakeKeyboard;
using testing::FakeLine;
using testing::FakeMessages;
using testing::FakeWaiter;

// A remote caller on a fake line, a fake sysop keyboard and a fake clock; the
// session-end hooks record how the field ended instead of ending a program.
struct FieldFixture : ::testing::Test {
  record::CallerSession session;
  FakeLine line;
  platform::CellScreen screen;
  FakeKeyboard keyboard;
  FakeClock clock{12, 0, 1};
  FakeWaiter waiter{clock};
  Console console{session, line, screen, keyboard, clock, waiter};
  FakeMessages messages;  // what the door said for the sysop
  std::string endedWith;  // the ending mode, or "carrier"

  FieldFixture() {
    console.messages = &messages;
    session.screenDisplay = true;
    session.ansiGraphics = true;
    session.colorMode = true;
    session.minutesLeft = 999;
    session.timeLeft = 999;
    session.comPort = 1;
    session.connectSpeed = "38400";
    session.userName = "John Smith";
    StartAt(12, 0, 1);
    console.hooks.endSession = [this](SessionEnding ending) {
      endedWith = Named(ending);
      throw common::ProgramExit{0};
    };
    console.hooks.carrierLost = [this] {
      endedWith = "carrier";
      throw common::ProgramExit{0};
    };
  }

  // Moves the clock and lets the door's clock and the caller's time start there.
  void StartAt(int hour, int minute, int second, int ms = 0) {
    clock.Set({1993, 12, 21, hour, minute, second, ms});
    StartDoorClock(console);
    session.doorStartMinute = static_cast<std::int16_t>(hour * 60 + minute);
    session.loginMinute = session.doorStartMinute;
  }

  // Runs the field; "ended:<how>" when the session ended inside it.
  std::string Field(int maxLen, int timeOut, int autoEnter, int echo = 1) {
    try {
      return InputField(console,
                        {.maxLen = maxLen,
                         .timeOut = std::chrono::seconds(timeOut),
                         .autoEnter = autoEnter == 1,
                         .echo = echo == 1},
                        {.colors = {.fg = Color::kLightCyan}});
    } catch (const common::ProgramExit&) {
      return "ended:" + endedWith;
    }
  }

  // Types `keys` on the caller's side at the wait numbered `atWait`.
  void TypeAt(int atWait, std::string keys) {
    waiter.onWait = [this, atWait, keys](int n) {
      if (n == atWait) line.Type(keys);
    };
  }
};

TEST_F(FieldFixture, AnswersFromEitherSide) {
  struct Case {
    const char* name;
    int maxLen, autoEnter;
    std::string remote, local, expected;
  } cases[] = {
      {"one key ends a one-key field", 1, 1, "y", "", "y"},
      {"Enter ends a longer field", 5, 0, "abc\r", "", "abc"},
      {"Enter alone gives an empty answer", 1, 1, "\r", "", ""},
      {"control characters and codes above 127 are ignored", 5, 0,
       "a\x01\x9b"
       "b\r",
       "", "ab"},
      {"backspace drops the last character", 5, 0, "abx\bc\r", "", "abc"},
      {"backspace on an empty answer does nothing", 5, 0, "\b\ba\r", "", "a"},
      {"DEL from a terminal's Backspace key erases too", 5, 0,
       "abx\x7f"
       "c\r",
       "", "abc"},
      {"the sysop types too", 1, 1, "", "n", "n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.Type(c.remote);
    if (!c.local.empty()) keyboard.Press(c.local);
    EXPECT_EQ(Field(c.maxLen, 0, c.autoEnter), c.expected);
    line.pending.clear();
    keyboard.keys.clear();
  }
}

TEST_F(FieldFixture, EchoesOnBothScreensAndMovesToANewLine) {
  console.state.cursorRow = 5;
  console.state.cursorCol = 10;
  line.Type("y");
  EXPECT_EQ(Field(1, 0, 1), "y");
  EXPECT_EQ(screen.At(5, 10).ch, 'y');
  EXPECT_NE(line.received.find('y'), std::string::npos);
  EXPECT_EQ(console.state.cursorRow, 6);
  EXPECT_EQ(console.state.cursorCol, 1);
}

TEST_F(FieldFixture, BackspaceMovesTheCallersCursorBackWithTheLocalScreenOff) {
  session.screenDisplay = false;
  console.state.cursorRow = 5;
  console.state.cursorCol = 10;
  line.Type("ab\bc\r");
  EXPECT_EQ(Field(5, 0, 0), "ac");
  // The c is put where the b stood, not one column beyond it.
  const std::size_t c = line.received.rfind('c');
  ASSERT_NE(c, std::string::npos);
  const std::size_t at = line.received.rfind("\x1b[5;", c);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(line.received.substr(at, 7), "\x1b[5;11f");
}

TEST_F(FieldFixture, InvisibleTypingShowsNothing) {
  console.state.cursorRow = 5;
  console.state.cursorCol = 10;
  line.Type("secret\r");
  EXPECT_EQ(Field(0, 0, 0, 0), "secret");
  EXPECT_EQ(screen.RowText(5).substr(9, 6), "      ");
  EXPECT_EQ(line.received.find("secret"), std::string::npos);
}

TEST_F(FieldFixture, AFullFieldRefusesKeysWithABeep) {
  line.Type("abcd\r");
  EXPECT_EQ(Field(3, 0, 0), "abc");
  EXPECT_NE(line.received.find('\x07'), std::string::npos);
  EXPECT_EQ(line.received.find('d'), std::string::npos);
}

TEST_F(FieldFixture, FossilDiscardsStars) {
  session.useFossil = true;
  line.Type("a*b\r");
  EXPECT_EQ(Field(5, 0, 0), "ab");
}

TEST_F(FieldFixture, TimesOutFromFieldStartEvenWhileKeysAreTyped) {
  waiter.onWait = [this](int n) {
    if (n % 10 == 0) line.Type("x");
  };
  EXPECT_EQ(Field(0, 60, 0), "-1");
  EXPECT_EQ(clock.Monotonic(), std::chrono::seconds(61));
}

TEST_F(FieldFixture, TimeOutCountsAcrossMidnight) {
  StartAt(23, 59, 50);
  EXPECT_EQ(Field(1, 180, 1), "-1");
  const platform::LocalTime t = clock.Now();
  EXPECT_EQ(platform::TimeText(t), "00:02:51");
}

TEST_F(FieldFixture, ClockStepsNeitherEndNorStretchTheTimeOuts) {
  // The system clock is stepped (a time server's correction, the end of
  // summer time) while the field waits: the field's and the keyboard's
  // time-outs still run out after their real seconds, and not at once.
  struct Case {
    const char* name;
    std::chrono::milliseconds step;
    int timeOut;  // 0: wait for the keyboard time-out
    std::chrono::seconds after;
  } cases[] = {
      {"a second back", -std::chrono::seconds(1), 180, std::chrono::seconds(181)},
      {"six minutes back", -std::chrono::minutes(6), 180, std::chrono::seconds(181)},
      {"an hour forward", std::chrono::hours(1), 180, std::chrono::seconds(181)},
      {"six minutes back, keyboard", -std::chrono::minutes(6), 0, std::chrono::seconds(301)},
      {"an hour forward, keyboard", std::chrono::hours(1), 0, std::chrono::seconds(301)},
      {"a day back, keyboard", -std::chrono::hours(24), 0, std::chrono::seconds(301)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartAt(12, 0, 5);
    session.timeLeft = 999;
    const int first = waiter.waits;
    const std::chrono::milliseconds start = clock.Monotonic();
    std::chrono::milliseconds ended{0};
    waiter.onWait = [&](int n) {
      if (n == first + 2) clock.Step(c.step);
    };
    console.hooks.endSession = [&](SessionEnding) {
      ended = clock.Monotonic() - start;
      throw common::ProgramExit{0};
    };
    const std::string answer = Field(1, c.timeOut, 1);
    if (c.timeOut != 0) {
      EXPECT_EQ(answer, "-1");
      ended = clock.Monotonic() - start;
      EXPECT_EQ(ended, c.after);
    } else {
      EXPECT_EQ(answer, "ended:");
      // Past the time-out's seconds, before the three-second message pause ends.
      EXPECT_GE(ended, c.after);
      EXPECT_LE(ended, c.after + std::chrono::seconds(4));
    }
  }
}

TEST_F(FieldFixture, ALocalSessionEndsWhenTheSysopsTerminalHangsUp) {
  session.localMode = true;
  session.connectSpeed = "LOCAL";
  keyboard.hungUp = true;
  EXPECT_EQ(Field(1, 180, 1), "ended:carrier");
  EXPECT_EQ(messages.lines, std::vector<std::string>{
                                "dalwick: the sysop's terminal hung up; the local session ends"});
  EXPECT_LE(waiter.waits, 1);
  // A caller's session goes on: the caller is still there.
  session.localMode = false;
  session.connectSpeed = "38400";
  line.Type("y");
  EXPECT_EQ(Field(1, 180, 1), "y");
}

TEST_F(FieldFixture, WaitsBlockUntilTheNextSecond) {
  StartAt(12, 0, 1, 250);
  TypeAt(3, "\r");
  EXPECT_EQ(Field(1, 0, 1), "");
  EXPECT_EQ(waiter.waits, 3);
  EXPECT_EQ(platform::TimeText(clock.Now()), "12:00:04");
}

TEST_F(FieldFixture, KeyboardTimeoutAfterFiveIdleMinutes) {
  EXPECT_EQ(Field(0, 0, 0), "ended:farewell");
  EXPECT_NE(line.received.find("Keyboard timeout after 5.0 minutes . . ."), std::string::npos);
  // 301 idle seconds, then the three-second pause before the end.
  EXPECT_GE(clock.Monotonic(), std::chrono::seconds(301));
  EXPECT_LT(clock.Monotonic(), std::chrono::seconds(310));
}

TEST_F(FieldFixture, KeyboardTimeoutCountsAcrossMidnight) {
  StartAt(23, 58, 0);
  EXPECT_EQ(Field(0, 0, 0), "ended:farewell");
  const platform::LocalTime t = clock.Now();
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.minute, 3);
}

TEST_F(FieldFixture, TimeExpiredEndsTheSession) {
  session.timeLeft = 1;
  EXPECT_EQ(Field(1, 0, 1), "ended:farewell");
  EXPECT_NE(line.received.find("Sorry, but your time has expired!"), std::string::npos);
}

TEST_F(FieldFixture, TimeRunningOutDuringTheFieldEndsItAtTheNextRefresh) {
  session.minutesLeft = 2;
  line.Type("a");
  waiter.onWait = [this](int n) {
    if (n % 20 == 0) line.Type("a");  // the caller keeps typing
  };
  EXPECT_EQ(Field(0, 0, 0), "ended:farewell");
  EXPECT_EQ(platform::TimeText(clock.Now()).substr(0, 5), "12:01");
}

TEST_F(FieldFixture, CarrierLossEndsTheField) {
  TypeAt(2, "");
  waiter.onWait = [this](int n) {
    if (n == 2) line.carrierLost = true;
  };
  EXPECT_EQ(Field(1, 0, 1), "ended:carrier");
}

TEST_F(FieldFixture, LocalSessionIgnoresTheLine) {
  session.localMode = true;
  session.connectSpeed = "LOCAL";
  line.carrierLost = true;
  line.Type("q");
  keyboard.Press("y");
  EXPECT_EQ(Field(1, 0, 1), "y");
  EXPECT_TRUE(line.received.empty());
}

TEST_F(FieldFixture, PortIsReopenedInTheIdleWindows) {
  TypeAt(58, "\r");
  EXPECT_EQ(Field(0, 0, 0), "");
  EXPECT_GE(line.opens, 1);
  EXPECT_EQ(line.opens, line.closes);
  EXPECT_TRUE(line.lastModes.rtsCts && line.lastModes.xonXoff) << "flow control 3, both kinds";
}

TEST_F(FieldFixture, PortIsLeftAloneOutsideTheWindowsAndInALocalSession) {
  struct Case {
    const char* name;
    bool local;
    int answerAtWait;  // one wait a second
    int opens;
  } cases[] = {
      {"answered after 49 idle seconds", false, 49, 0},
      {"answered after 51 idle seconds", false, 51, 1},
      {"a local session idle two minutes", true, 120, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.localMode = c.local;
    session.connectSpeed = c.local ? "LOCAL" : "38400";
    line.opens = line.closes = 0;
    StartAt(12, 0, 1);
    const int first = waiter.waits;
    waiter.onWait = [&](int n) {
      if (n == first + c.answerAtWait) (c.local ? keyboard.Press("\r") : line.Type("\r"));
    };
    EXPECT_EQ(Field(0, 0, 0), "");
    EXPECT_EQ(line.opens >= 1, c.opens >= 1);
    EXPECT_EQ(line.opens, line.closes);
  }
}

TEST_F(FieldFixture, PortRefreshEndsOnADeadFossilOrALostCarrier) {
  session.useFossil = true;
  line.openFailure = "no FOSSIL driver answers";
  EXPECT_EQ(Field(0, 0, 0), "ended:farewell");
  EXPECT_NE(line.received.find("Fossil driver not initialized!"), std::string::npos);
}

TEST_F(FieldFixture, StatusLineIsRefreshedAtEachHalfMinute) {
  TypeAt(40, "\r");
  EXPECT_EQ(screen.RowText(24), std::string(80, ' '));
  EXPECT_EQ(Field(0, 0, 0), "");
  EXPECT_NE(screen.RowText(24).find("John Smith"), std::string::npos);
}

TEST_F(FieldFixture, LongLinesWrapAtTheLastBlankAndBackspaceReturns) {
  console.state.cursorRow = 3;
  console.state.cursorCol = 1;
  std::string head;
  for (int i = 0; i < 15; ++i) head += "aaaa ";  // 75 characters
  line.Type(head + "bbbbb\r");
  EXPECT_EQ(Field(0, 0, 0), head + "bbbbb");
  // The word that passed column 79 went to the next line whole.
  EXPECT_EQ(screen.RowText(3), head + std::string(5, ' '));
  EXPECT_EQ(screen.RowText(4).substr(0, 6), "bbbbb ");

  console.state.cursorRow = 3;
  console.state.cursorCol = 1;
  // Five backspaces take "bbbbb" back, the sixth goes on at the end of the line above.
  line.Type(head + "bbbbb" + std::string(6, '\b') + "c\r");
  EXPECT_EQ(Field(0, 0, 0), head.substr(0, 74) + "c");
  EXPECT_EQ(screen.RowText(3).substr(0, 75), head.substr(0, 74) + "c");

  console.state.cursorRow = 3;
  console.state.cursorCol = 1;
  // A blank in column 79 wraps nothing but itself: the new line starts empty,
  // and Backspace there goes back to the end of the line above.
  line.Type(head + "bbb " + "\b\b" + "x\r");
  EXPECT_EQ(Field(0, 0, 0), head + "bbbx");
  // The x filled column 79 again, so "bbbx" went on to the next line.
  EXPECT_EQ(screen.RowText(4).substr(0, 5), "bbbx ");
}

TEST_F(FieldFixture, BackspaceIntoTheFirstLineOfAFieldWithAPrompt) {
  console.state.cursorRow = 9;
  console.state.cursorCol = 40;
  std::string head;
  for (int i = 0; i < 14; ++i) head += "aaaa ";  // 70 characters, from column 4
  // "bbbbbb" passes column 79 and wraps; seven backspaces take it and the
  // blank before it back, and the "c" goes where that blank stood.
  line.Type(head + "bbbbbb" + std::string(7, '\b') + "c\r");
  EXPECT_EQ(InputField(console, {},
                       {.text = ">> ", .colors = {.fg = Color::kLightCyan}, .row = 3, .col = 1}),
            head.substr(0, 69) + "c");
  EXPECT_EQ(screen.RowText(3).substr(0, 74), ">> " + head.substr(0, 69) + "c ");
}

TEST(KeyCode, IsACharacterOrAnExtendedKeysScanCode) {
  record::CallerSession session;
  FakeLine line;
  platform::CellScreen screen;
  FakeKeyboard keyboard;
  FakeClock clock;
  FakeWaiter waiter{clock};
  Console console{session, line, screen, keyboard, clock, waiter};
  using platform::Key;
  using platform::Scan;
  struct Case {
    std::string key;
    Key code;
  } cases[] = {{"A", {.ch = 'A'}},
               {std::string("\0H", 2), {.scan = Scan::kUp}},
               {std::string("\0B", 2), {.scan = Scan::kF8}},
               {"\x1b", {.ch = 27}},
               {"", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(KeyCode(console, c.key), c.code);
    EXPECT_EQ(console.state.keyCode, c.code);
  }
}

TEST_F(FieldFixture, PressEnterWaitsForEnterOnRow23) {
  console.state.cursorRow = 7;
  console.state.cursorCol = 4;
  line.Type("abc\r");
  PressEnter(console);
  EXPECT_NE(line.received.find("ENTER"), std::string::npos);
  EXPECT_EQ(console.state.inputResult, "abc");
  EXPECT_EQ(console.state.cursorRow, 7);
  EXPECT_EQ(console.state.cursorCol, 4);
  EXPECT_EQ(screen.RowText(23), std::string(80, ' '));
}

TEST_F(FieldFixture, PressEnterOrExitOnAPlainTerminal) {
  session.ansiGraphics = false;
  console.state.cursorRow = 5;
  line.Type("e");
  PressEnterOrExit(console);
  EXPECT_EQ(console.state.inputResult, "e");
  EXPECT_NE(line.received.find(std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit"),
            std::string::npos);
}

}  // namespace
}  // namespace dalwick::console

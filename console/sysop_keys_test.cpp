// The sysop's keys inside a running field: time and level, the toggles and
// their help page, the next-action indicator, F9, F8, the chat and the shell.
#include "console/sysop_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "common/text.h"
#include "console/display.h"
#include "console/input_field.h"
#include "console/session_ending_names.h"
#include "console/status_line.h"
#include "platform/keys/keyboard.h"
#include "platform/process/sysop_shell.h"
#include "tests/support/fakes.h"

namespace dalwick::console {
namespace {

using platform::Attribute;
using platform::Scan;

std::string Key(Scan scan) {
  return platform::ExtendedKey(scan);
}

const std::string kEscape = "\x1B";

// What the caller's screen shows of the bytes, without the escape sequences.
std::string Plain(const std::string& bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1B' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && !(bytes[i] >= '@' && bytes[i] <= '~')) ++i;
    } else {
      text += bytes[i];
    }
  }
  return text;
}

// Runs a piece of the script (and moves the clock) when the shell is started.
struct FakeShell : platform::SysopShell {
  bool RunShell() override {
    ++runs;
    if (during) during();
    return started;
  }
  int runs = 0;
  bool started = true;
  std::function<void()> during;
};

// A caller on a fake line, the sysop on a fake keyboard, a fake clock. A
// script of steps runs one step at each wait of the field (a wait comes only
// when everything typed before has been read).
struct SysopKeyTest : ::testing::Test {
  record::CallerSession session;
  testing::FakeLine line;
  platform::CellScreen screen;
  testing::FakeKeyboard keyboard;
  testing::FakeClock clock{12, 0, 1};
  testing::FakeWaiter waiter{clock};
  Console console{session, line, screen, keyboard, clock, waiter};
  FakeShell shell;
  std::string endedWith;
  std::deque<std::function<void()>> script;

  SysopKeyTest() {
    session.screenDisplay = true;
    session.ansiGraphics = true;
    session.colorMode = true;
    session.nodeNumber = 3;
    session.connectSpeed = "38400";
    session.userName = "John Smith";
    session.doorName = "Dalwick";
    session.doorVersion = " V 1.0";
    session.loginTime = "12:00";
    session.loginMinute = 12 * 60;
    session.doorStartMinute = 12 * 60;
    session.minutesLeft = 60;
    session.securityLevel = 20;
    session.dropFileType = record::DropFileType::kDoorSys;
    screen.SetWindow(1, 23);
    console.shell = &shell;
    console.hooks.endSession = [this](SessionEnding ending) {
      endedWith = Named(ending);
      throw common::ProgramExit{0};
    };
    waiter.onWait = [this](int) {
      if (script.empty()) return;
      auto step = std::move(script.front());
      script.pop_front();
      step();
    };
    DrawStatusLine(console);
  }

  // The sysop presses keys, then the caller ends the field with Enter.
  std::string FieldWithKeys(std::initializer_list<std::string> keys) {
    for (const std::string& k : keys) keyboard.Press(k);
    script.push_back([this] { line.Type("\r"); });
    return RunField();
  }

  // A field of the door's kind; "ended:<mode>" when the session ended in it.
  std::string RunField() {
    try {
      return InputField(console, {.maxLen = 20});
    } catch (const common::ProgramExit&) {
      return "ended:" + endedWith;
    }
  }

  // The field alone: a session's end passes out of it.
  void RunFieldOnly() { InputField(console, {.maxLen = 20}); }

  std::string Status(int row, int col, int count) const {
    return screen.RowText(row).substr(col - 1, count);
  }
};

TEST(SysopKeys, EachKeyIsListedOnceAndActs) {
  std::vector<Scan> seen;
  for (const SysopKey& key : SysopKeys()) {
    SCOPED_TRACE(static_cast<int>(key.scan));
    EXPECT_NE(key.scan, Scan::kNone);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), key.scan), 0) << "listed twice";
    seen.push_back(key.scan);
    EXPECT_TRUE((key.action != nullptr) != (key.toggles != nullptr)) << "one action or one toggle";
    EXPECT_TRUE(key.toggles == nullptr || !key.functionHelp.empty()) << "a toggle shows its value";
  }
}

TEST_F(SysopKeyTest, ArrowsGiveAndTakeTimeAndLevel) {
  struct Case {
    const char* name;
    Scan scanCode;
    const char* timeLeft;  // row 25, columns 71 to 73
    const char* level;     // row 25 from column 15
  } cases[] = {
      {"Up three times: 15 minutes more", Scan::kUp, " 75", "Sec(0)=20 "},
      {"Down three times: 15 minutes less", Scan::kDown, " 45", "Sec(0)=20 "},
      {"Right three times: level 23", Scan::kRight, " 60", "Sec(0)=23 "},
      {"Left three times: level 17", Scan::kLeft, " 60", "Sec(0)=17 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.sysopTimeAdjust = 0;
    session.securityLevel = 20;
    EXPECT_EQ(FieldWithKeys({Key(c.scanCode), Key(c.scanCode), Key(c.scanCode)}), "");
    EXPECT_EQ(Status(25, 71, 3), c.timeLeft);
    EXPECT_EQ(Status(25, 15, 10), c.level);
  }
  // What the write-back takes: the record's own values.
  EXPECT_EQ(session.securityLevel, 17);
}

// The sysop's adjustment is a count of minutes, not a DOS word: time given or
// taken far past 32,767 minutes never turns round into the other sign.
TEST_F(SysopKeyTest, TheTimeKeysNeverWrapTheAdjustmentRound) {
  session.sysopTimeAdjust = -32766;
  FieldWithKeys({Key(Scan::kUp)});
  EXPECT_EQ(session.sysopTimeAdjust, -32771);
  session.sysopTimeAdjust = 32766;
  FieldWithKeys({Key(Scan::kDown)});
  EXPECT_EQ(session.sysopTimeAdjust, 32771);
}

TEST_F(SysopKeyTest, TogglesShowTheHelpPageWithTheirNewValue) {
  struct Case {
    const char* name;
    Scan scanCode;
    int col;
    bool record::CallerSession::*flag;
  } cases[] = {
      {"F3 printer", Scan::kF3, 12, &record::CallerSession::printerOn},
      {"F4 page bell", Scan::kF4, 24, &record::CallerSession::pageBell},
      {"F7 caller alarm", Scan::kF7, 47, &record::CallerSession::callerAlarm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.*c.flag = false;
    keyboard.Press(Key(c.scanCode));
    script.push_back([&] {
      EXPECT_EQ(Status(25, 1, 79),
                "  F3=Print[" + std::string(session.printerOn ? "Y" : "N") + "]  F4=Page[" +
                    (session.pageBell ? "Y" : "N") + "]  F5=Shell  F7=Alarm[" +
                    (session.callerAlarm ? "Y" : "N") + "]  F8=Dump  F9=Display  F10=Chat");
      EXPECT_EQ(Status(25, c.col, 1), "Y");
      keyboard.Press(Key(c.scanCode));
    });
    script.push_back([&] {
      EXPECT_EQ(Status(25, c.col, 1), "N");
      line.Type("\r");
    });
    RunField();
    EXPECT_FALSE(session.*c.flag);
    EXPECT_TRUE(script.empty());
  }
}

TEST_F(SysopKeyTest, HomeSwitchesBetweenStatusAndHelp) {
  keyboard.Press(Key(Scan::kHome));
  script.push_back([&] {
    EXPECT_EQ(Status(24, 1, 3), "3  ");
    EXPECT_EQ(Status(24, 3, 16), " \x18 = Add Time   ");
    keyboard.Press(Key(Scan::kHome));
  });
  script.push_back([&] {
    EXPECT_EQ(Status(24, 1, 20), "3 (38400) John Smith");
    line.Type("\r");
  });
  RunField();
  EXPECT_TRUE(script.empty());
}

TEST_F(SysopKeyTest, NextActionKeysWorkOnlyForPcboardDropFiles) {
  struct Case {
    const char* name;
    record::DropFileType type;
    Scan scanCode;
    const char* first;   // the indicator after one press
    const char* second;  // after two
  } cases[] = {
      {"Alt-X on DOOR.SYS does nothing", record::DropFileType::kDoorSys, Scan::kAltX, "", ""},
      {"Alt-X on PCBOARD.SYS cycles X", record::DropFileType::kPcboardSys, Scan::kAltX, "X", ""},
      {"Alt-N on USERS.SYS cycles N", record::DropFileType::kUsersSys, Scan::kAltN, "N", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.dropFileType = c.type;
    session.sysopNextFlag.clear();
    keyboard.Press(Key(c.scanCode));
    script.push_back([&] {
      EXPECT_EQ(session.sysopNextFlag, c.first);
      EXPECT_EQ(Status(24, 74, 1), *c.first ? c.first : " ");
      if (*c.first) {
        EXPECT_EQ(screen.At(24, 74).attr, Attribute(0, 7, true));
      }
      keyboard.Press(Key(c.scanCode));
    });
    script.push_back([&] {
      EXPECT_EQ(session.sysopNextFlag, c.second);
      EXPECT_EQ(Status(24, 74, 1), " ");
      line.Type("\r");
    });
    RunField();
  }
}

TEST_F(SysopKeyTest, F9BlanksTheLocalScreenWhileTheCallerSeesOn) {
  keyboard.Press(Key(Scan::kF9));
  script.push_back([&] {
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' '));
    EXPECT_FALSE(screen.CursorVisible());
    line.received.clear();
    line.Type("abc");
  });
  script.push_back([&] {
    EXPECT_NE(line.received.find('c'), std::string::npos);  // the caller's echo goes on
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' '));
    keyboard.Press(Key(Scan::kF9));
  });
  script.push_back([&] {
    // The status rows come back; the text is not redrawn.
    EXPECT_EQ(Status(24, 1, 20), "3 (38400) John Smith");
    EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
    line.Type("d\r");
  });
  EXPECT_EQ(RunField(), "abcd");
  EXPECT_TRUE(session.screenDisplay);
}

TEST_F(SysopKeyTest, F8SendsTheCallerBackWithTheClosingScreen) {
  keyboard.Press(Key(Scan::kUp));
  keyboard.Press(Key(Scan::kF8));
  EXPECT_EQ(RunField(), "ended:farewell");
  EXPECT_EQ(session.sysopTimeAdjust, -5);
}

TEST_F(SysopKeyTest, AFourMinuteChatCostsTheCallerNoTime) {
  console.state.cursorRow = 10;
  console.state.cursorCol = 1;
  line.Type("ab");
  script.push_back([&] { keyboard.Press(Key(Scan::kF10)); });
  script.push_back([&] {
    EXPECT_EQ(screen.RowText(1).substr(0, 26), "Sysop CHAT active at 12:00");
    EXPECT_EQ(console.state.chatActive, 1);
    line.Type("hello sysop\x1B\r");  // the caller's Esc is not the end
  });
  script.push_back([&] {
    EXPECT_EQ(screen.RowText(3).substr(0, 11), "hello sysop");
    EXPECT_EQ(screen.At(3, 1).attr, Attribute(10, 0));
    clock.Advance(std::chrono::minutes(4));
    for (char c : std::string("hi John")) keyboard.Press(std::string(1, c));
    keyboard.Press("\x1B");
  });
  script.push_back([&] {
    EXPECT_EQ(screen.RowText(4).substr(0, 7), "hi John");
    EXPECT_NE(Plain(line.received).find("hi John"), std::string::npos);
    EXPECT_NE(line.received.find("Sysop CHAT ended at 12:04"), std::string::npos);
    EXPECT_EQ(Status(25, 71, 3), " 60");
    line.received.clear();
    line.Type("\r");  // the pause after the chat
  });
  script.push_back([&] {
    // Both screens are back as they were, and the field goes on with "ab".
    EXPECT_EQ(screen.RowText(1), std::string(80, ' '));
    EXPECT_EQ(screen.RowText(10).substr(0, 3), "ab ");
    EXPECT_NE(Plain(line.received).find("ab "), std::string::npos);
    EXPECT_EQ(Plain(line.received).find("hello"), std::string::npos);
    line.Type("c\r");
  });
  EXPECT_EQ(RunField(), "abc");
  EXPECT_TRUE(script.empty());
  EXPECT_EQ(session.sysopTimeAdjust, -4);
  EXPECT_EQ(session.timeLeft, 60);
  EXPECT_EQ(console.state.chatActive, 0);
}

TEST_F(SysopKeyTest, ChatAndShellInsideAPausePromptKeepItsLineAsItWas) {
  struct Case {
    const char* name;
    Scan scanCode;
    const char* ends;  // what ends the sysop's part
    int enters;        // the caller's Enters from the pause after it to the prompt's end
  } cases[] = {
      {"chat", Scan::kF10, "\x1B", 2},
      // The Enter at the shell's own pause answers the interrupted prompt too.
      {"shell", Scan::kF5, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.state.cursorRow = 10;
    console.state.cursorCol = 1;
    keyboard.Press(Key(c.scanCode));
    if (*c.ends) {
      // The chat's first line ends with Enter and a new line, like every other.
      script.push_back([&] { line.Type("one\r"); });
      script.push_back([&] {
        EXPECT_EQ(console.state.cursorRow, 4);
        keyboard.Press(c.ends);
      });
    }
    for (int i = 0; i < c.enters; ++i) script.push_back([&] { line.Type("\r"); });
    PressEnter(console);
    EXPECT_TRUE(script.empty());
    // The prompt ends where it stood: no new line after it, none left over.
    EXPECT_EQ(console.state.cursorRow, 10);
    EXPECT_FALSE(console.state.noNewLineOnce);
  }
}

TEST_F(SysopKeyTest, TheShellAtAPausePromptNeverWritesOverItsText) {
  // The caller's terminal as a 25-row screen, taller than the text window:
  // the door's line ends at row 23 do not scroll it.
  const auto callersScreen = [&] {
    platform::CellScreen caller;
    caller.Write(line.received);
    return caller;
  };
  const auto rowWith = [](const platform::CellScreen& caller, std::string_view text) {
    for (int row = 1; row <= platform::CellScreen::kRows; ++row) {
      if (caller.RowText(row).find(text) != std::string::npos) return row;
    }
    return 0;
  };
  for (const bool ansi : {true, false}) {
    SCOPED_TRACE(ansi ? "ANSI" : "plain");
    session.ansiGraphics = ansi;
    line.received.clear();
    ClearScreen(console, 0);
    DisplayAt(console, "The flagged file", {}, {.row = 10, .col = 1});
    keyboard.Press(Key(Scan::kF5));
    const std::string prompt = "Press (ENTER) to Continue";
    shell.during = [&] {
      const platform::CellScreen caller = callersScreen();
      const int promptRow = rowWith(caller, prompt);
      const int messageRow = rowWith(caller, "Sysop has exited to DOS ...");
      ASSERT_NE(promptRow, 0) << "the pause prompt is gone";
      ASSERT_NE(messageRow, 0);
      EXPECT_NE(promptRow, messageRow);
      EXPECT_EQ(common::TrimBlanks(caller.RowText(promptRow)), prompt);
      EXPECT_EQ(common::TrimBlanks(caller.RowText(messageRow)), "Sysop has exited to DOS ...");
    };
    script.push_back([&] {
      EXPECT_NE(rowWith(callersScreen(), "I'm back. Thanks for waiting!"), 0);
      line.Type("\r");
    });
    PressEnter(console);
    EXPECT_TRUE(script.empty()) << "one Enter after the shell ends the pause";
    EXPECT_EQ(shell.runs, ansi ? 1 : 2);
    if (ansi) {
      // The screen as it was, the prompt's row cleared as at the end of any pause.
      const platform::CellScreen caller = callersScreen();
      EXPECT_EQ(caller.RowText(10).substr(0, 16), "The flagged file");
      EXPECT_EQ(caller.RowText(23), std::string(80, ' '));
      EXPECT_EQ(screen.RowText(23), std::string(80, ' '));
    }
  }
}

TEST_F(SysopKeyTest, ACarrierLostInAChatLeavesTheConsoleAsItWas) {
  session.screenDisplay = false;
  console.state.cursorRow = 10;
  console.state.cursorCol = 7;
  keyboard.Press(Key(Scan::kF10));
  script.push_back([&] {
    EXPECT_TRUE(session.screenDisplay) << "the chat is shown locally";
    line.carrierLost = true;
  });
  console.hooks.carrierLost = [] { throw common::ProgramExit{0}; };
  EXPECT_THROW(RunFieldOnly(), common::ProgramExit);
  EXPECT_FALSE(session.screenDisplay);
  EXPECT_EQ(console.state.chatActive, 0);
  EXPECT_EQ(console.state.cursorRow, 10);
  EXPECT_EQ(console.state.cursorCol, 7);
}

TEST_F(SysopKeyTest, ALongChatLineWrapsAtItsLastBlankOnBothScreens) {
  keyboard.Press(Key(Scan::kF10));
  const std::string words = std::string(70, 'a') + " bbbbb cccccccccc";  // 87 characters
  script.push_back([&] { line.Type(words); });
  script.push_back([&] {
    EXPECT_EQ(screen.RowText(3), std::string(70, 'a') + " bbbbb" + std::string(4, ' '));
    EXPECT_EQ(screen.RowText(4).substr(0, 11), "cccccccccc ");
    // Backspace at the start of the continuation line goes back to the line above.
    line.Type(std::string(11, '\b'));
  });
  script.push_back([&] {
    EXPECT_EQ(screen.RowText(4).substr(0, 10), std::string(10, ' '));
    EXPECT_EQ(console.state.cursorRow, 3);
    keyboard.Press("\x1B");
  });
  script.push_back([&] { line.Type("\r\r"); });
  EXPECT_EQ(RunField(), "");
  EXPECT_TRUE(script.empty());
  // The caller saw the word move: blanks over it on row 3, then the word on row 4.
  EXPECT_NE(line.received.find(kEscape + "[4;1f" + kEscape + "[1;32;40mc"), std::string::npos);
}

TEST_F(SysopKeyTest, TheChatIsShownLocallyAlsoWithTheDisplayOff) {
  session.screenDisplay = false;
  keyboard.Press(Key(Scan::kF10));
  script.push_back([&] {
    EXPECT_EQ(screen.RowText(1).substr(0, 20), "Sysop CHAT active at");
    keyboard.Press(Key(Scan::kF10));  // no second chat inside the first
    keyboard.Press("\x1B");
  });
  script.push_back([&] {
    EXPECT_FALSE(session.screenDisplay);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' '));
    line.Type("\r\r");
  });
  EXPECT_EQ(RunField(), "");
  EXPECT_TRUE(script.empty());
}

TEST_F(SysopKeyTest, TheShellKeepsTheCallerWaitingAndIdleTimeUncounted) {
  console.state.cursorRow = 10;
  console.state.cursorCol = 1;
  line.Type("ab");
  script.push_back([&] { keyboard.Press(Key(Scan::kF5)); });
  shell.during = [&] {
    EXPECT_NE(line.received.find("Sysop has exited to DOS ..."), std::string::npos);
    EXPECT_EQ(screen.WindowBottom(), 25);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' '));
    // Longer than the keyboard time-out.
    clock.Advance(std::chrono::minutes(6));
  };
  script.push_back([&] {
    EXPECT_EQ(shell.runs, 1);
    EXPECT_NE(screen.RowText(3).find("I'm back. Thanks for waiting!"), std::string::npos);
    EXPECT_NE(line.received.find("I'm back. Thanks for waiting!"), std::string::npos);
    line.received.clear();
    line.Type("\r");
  });
  script.push_back([&] {
    EXPECT_EQ(screen.RowText(10).substr(0, 3), "ab ");
    EXPECT_EQ(screen.WindowBottom(), 23);
    line.Type("c\r");
  });
  EXPECT_EQ(RunField(), "abc");
  EXPECT_TRUE(script.empty());
}

TEST_F(SysopKeyTest, AShellThatDoesNotStartStillBringsTheCallerBack) {
  shell.started = false;
  keyboard.Press(Key(Scan::kF5));
  script.push_back([&] { line.Type("\rx\r"); });
  EXPECT_EQ(RunField(), "x");
  EXPECT_EQ(shell.runs, 1);
  EXPECT_NE(line.received.find("I'm back. Thanks for waiting!"), std::string::npos);
}

}  // namespace
}  // namespace dalwick::console

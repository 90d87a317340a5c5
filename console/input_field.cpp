// Field input: the door's one polling loop, its time limits and the pause prompts.
#include "console/input_field.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/program_exit.h"
#include "console/caller_keys.h"
#include "console/clear_to_eol.h"
#include "console/delay.h"
#include "console/display.h"
#include "console/door_clock.h"
#include "console/session_port.h"
#include "console/status_line.h"
#include "console/sysop_keys.h"
#include "platform/base/signals.h"

namespace dalwick::console {
namespace {

constexpr int kMaxWrappedLines = 20;
constexpr char kEsc = 27;

// Ends the session after a time-limit message, with the closing screen.
[[noreturn]] void EndAfterMessage(Console& console, std::string_view text) {
  DisplayAt(console, text, {.fg = Color::kLightRed},
            {.center = true, .newLine = true, .beep = true});
  Delay(console, DelaySeconds(3));
  EndSessionFromConsole(console, SessionEnding::kFarewellScreen);
}

// Only the printable ASCII range is typed into a field (DEL erases instead).
bool Printable(int code) {
  return code >= 32 && code < 127;
}

// How long the loop may sleep: to the next whole second of the door's clock,
// where every limit it watches (status refresh, field and keyboard time-outs,
// the time left) can change next.
std::chrono::milliseconds WaitLimit(Console& console) {
  const auto ms = static_cast<int>(DoorMilliseconds(console) % 1000);
  return std::chrono::milliseconds(ms <= 0 ? 1000 : 1000 - ms);
}

// Erases the last character of the answer on both screens. The cursor moves
// back for the caller too when the local screen is switched off.
void EraseLastCharacter(Console& console, bool echo) {
  ConsoleState& st = console.state;
  if (echo) {
    if (st.cursorCol <= 1) {
      st.cursorCol = platform::CellScreen::kCols;
      if (st.cursorRow > 1) --st.cursorRow;
    } else {
      --st.cursorCol;
    }
  }
  if (echo && console.session.screenDisplay) {
    console.screen.Put(st.cursorRow, st.cursorCol,
                       platform::Cell{' ', console.screen.TextAttribute()});
  }
  if (echo && !console.session.localMode) console.line.SendString("\b \b");
  console.screen.SetCursor(st.cursorRow, st.cursorCol);
}

}  // namespace

platform::Key KeyCode(Console& console, std::string_view key) {
  console.state.keyCode = platform::KeyOf(key);
  return console.state.keyCode;
}

void CheckTimeLimits(Console& console) {
  record::CallerSession& s = console.session;
  ConsoleState& st = console.state;
  if (st.lastKeyTime < 1) st.lastKeyTime = DoorSeconds(console);
  // On the door's clock: across midnight, and untouched by a clock step.
  const std::int32_t idle = std::max(0, DoorSeconds(console) - st.lastKeyTime);
  if (st.keyboardTimeout < 60) st.keyboardTimeout = 300;

  if (idle > st.keyboardTimeout) {
    NewLines(console, 2);
    const int minutes = st.keyboardTimeout / 60;
    const int fraction = (st.keyboardTimeout % 60) * 100 / 60;
    EndAfterMessage(console, "Keyboard timeout after " + std::to_string(minutes) + "." +
                                 std::to_string(fraction) + " minutes . . .");
  }
  if (s.timeLeft < 2) {
    NewLines(console, 1);
    EndAfterMessage(console, "Sorry, but your time has expired!");
  }
  console.screen.SetCursor(st.cursorRow, st.cursorCol);

  const bool window = (idle >= 50 && idle <= 55) || (idle >= 110 && idle <= 115);
  if (window && (!s.localMode || s.connectSpeed != "LOCAL")) {
    // The line is polled only here and in the field's loop: while the port
    // is closed nothing looks at the carrier, so its loss cannot end the
    // session half-way through the reopen.
    console.line.ClosePort();
    Delay(console, DelaySeconds(2));
    OpenSessionPort(console);
    if (console.line.CarrierLost() != 0) EndAtCarrierLoss(console);
    s.localMode = false;
  }
}

std::string InputField(Console& console, const Field& field, const Prompt& prompt) {
  record::CallerSession& s = console.session;
  ConsoleState& st = console.state;
  const bool echoOn = field.echo;
  const int maxLen = field.maxLen;
  const std::int32_t limit = static_cast<std::int32_t>(std::abs(field.timeOut.count()));

  // The cursor stays hidden while the sysop has the local display off.
  console.screen.ShowCursor(s.screenDisplay);
  st.inputResult.clear();
  const std::int32_t fieldStart = DoorSeconds(console);
  st.lastKeyTime = fieldStart;
  std::vector<std::string> wrapped;
  std::size_t wrappedTotal = 0;
  std::string answer;

  DisplayAt(console, prompt.text, prompt.colors,
            {.row = prompt.row, .col = prompt.col, .colorCodes = true});
  // Where the answer's first line begins: after the prompt, wherever that stands.
  const int startCol = st.cursorCol;

  bool statusDrawn = false;
  for (;;) {
    CheckTimeLimits(console);

    const std::int32_t now = DoorSeconds(console);
    if (now % 30 == 0) {
      if (!statusDrawn) DrawStatusLine(console);
      statusDrawn = true;
    } else {
      statusDrawn = false;
    }

    // The caller's key: a byte (-1 for none), or a terminal key sequence,
    // which fields take whole and ignore.
    std::string remoteKey;
    if (!s.localMode) {
      if (console.line.CarrierLost() != 0) EndAtCarrierLoss(console);
      remoteKey = ReadCallerKey(console);
    }
    const int remote = remoteKey.size() == 1 ? static_cast<unsigned char>(remoteKey[0]) : -1;
    if (remote >= 0) st.keyCode = {.ch = static_cast<char>(remote)};
    const std::string local = console.keyboard.ReadKey();
    // With no caller's line the sysop's terminal is the session: once it has
    // hung up, the session ends at once like a caller's lost carrier (the
    // drop file goes back now, not after the keyboard time-out).
    if (s.localMode && local.empty() && console.keyboard.HungUp()) {
      // An ending signal is said by main, once.
      if (platform::EndingSignal() == 0) {
        console.messages->Say("dalwick: the sysop's terminal hung up; the local session ends");
      }
      EndAtCarrierLoss(console);
    }
    const int localChar = local.size() == 1 ? static_cast<unsigned char>(local[0]) : -1;

    bool done = false;
    // Most terminal programs send DEL (127) for their Backspace key: it erases
    // too, instead of going into the answer.
    if (remote == 8 || remote == 127 || localChar == 8 || localChar == 127) {
      if (!answer.empty()) {
        EraseLastCharacter(console, echoOn);
        answer.pop_back();
      }
      // Also at the start of a continuation line that a blank in the last
      // column left empty: Backspace goes on at the end of the line above.
      if (answer.empty() && !wrapped.empty()) {
        answer = wrapped.back();
        st.cursorCol =
            static_cast<std::int16_t>(answer.size() + (wrapped.size() == 1 ? startCol : 1));
        st.cursorRow = static_cast<std::int16_t>(st.cursorRow - 1);
        DisplayAt(console, "", {}, {.row = st.cursorRow, .col = st.cursorCol});
        wrapped.pop_back();
        wrappedTotal = 0;
        for (const std::string& w : wrapped) wrappedTotal += w.size();
      }
    } else if (remote == 13 || localChar == 13) {
      done = true;
    } else if (Printable(remote) || Printable(localChar)) {
      st.lastKeyTime = DoorSeconds(console);
      const bool full =
          maxLen > 0 && answer.size() + wrappedTotal == static_cast<std::size_t>(maxLen);
      if (full && !field.autoEnter) {
        DisplayAt(console, "", {}, {.beep = true});
      } else {
        const char ch = static_cast<char>(Printable(localChar) ? localChar : remote);
        if (echoOn) DisplayAt(console, std::string_view(&ch, 1), field.colors);
        answer += ch;
        if (st.cursorCol > 79 && static_cast<int>(wrapped.size()) < kMaxWrappedLines) {
          const std::size_t blank = answer.rfind(' ');
          if (blank != std::string::npos) {
            const std::string word = answer.substr(blank + 1);
            wrapped.push_back(answer.substr(0, blank + 1));
            wrappedTotal += wrapped.back().size();
            st.cursorCol = static_cast<std::int16_t>(st.cursorCol - word.size());
            DisplayAt(console, std::string(word.size(), ' '), field.colors, {.newLine = true});
            DisplayAt(console, word, field.colors);
            answer = word;
          }
        }
        if (maxLen > 0 && field.autoEnter &&
            answer.size() + wrappedTotal >= static_cast<std::size_t>(maxLen)) {
          done = true;
        }
      }
    }

    // The end by Enter or by maxLen: the wrapped lines in front of the answer.
    const auto finish = [&] {
      if (st.noNewLineOnce) {
        st.noNewLineOnce = false;
      } else {
        NewLines(console, 1);
      }
      std::string result;
      for (const std::string& w : wrapped) result += w;
      result += answer;
      st.inputResult = std::move(result);
      return st.inputResult;
    };
    if (done) return finish();

    if (!local.empty()) {
      st.lastKeyTime = now;
      const bool enterTaken = HandleSysopKey(console, KeyCode(console, local));
      if (st.chatActive != 0 && st.keyCode == platform::Key{.ch = kEsc}) {
        st.inputResult = std::string(1, static_cast<char>(kEsc));
        return st.inputResult;
      }
      // The caller pressed Enter at the shell's own pause: a pause prompt the
      // shell interrupted is answered by it too, not asked again.
      if (enterTaken && field.pause) return finish();
    }

    // The field's own time-out, on the door's clock like the keyboard's.
    if (limit != 0 && DoorSeconds(console) - fieldStart > limit) {
      st.inputResult = "-1";
      return st.inputResult;
    }

    if (remoteKey.empty() && local.empty()) {
      console.screen.Present();
      // A half escape sequence is taken as it stands once its time is up.
      std::chrono::milliseconds wait = WaitLimit(console);
      if (const auto sequence = CallerKeyWait(console)) wait = std::min(wait, *sequence);
      console.waiter.Wait(wait);
    }
  }
}

void PressEnter(Console& console) {
  ConsoleState& st = console.state;
  if (st.cursorRow == 23) NewLines(console, 1);
  const bool ansi = console.session.ansiGraphics;
  const std::int16_t row = st.cursorRow, col = st.cursorCol;
  if (ansi) {
    ClearToEol(console, 23, 1, 0);
    DisplayAt(console, " Press (%}ENTER}) to Continue ", {.fg = Color::kLightRed},
              {.row = 23, .col = 1, .center = true, .colorCodes = true});
  } else {
    if (st.cursorRow < 23) NewLines(console, 1);
    DisplayAt(console, std::string(27, ' ') + " Press (ENTER) to Continue ");
  }
  st.noNewLineOnce = true;
  InputField(console, {.maxLen = 80, .colors = {.fg = Color::kBlack}, .echo = false, .pause = true},
             {.colors = {.fg = Color::kLightCyan}});
  if (ansi) {
    ClearToEol(console, 23, 1, 0);
    st.cursorRow = row;
    st.cursorCol = col;
  }
}

void PressEnterOrExit(Console& console) {
  ConsoleState& st = console.state;
  const bool ansi = console.session.ansiGraphics;
  if (st.cursorRow == 23) {
    NewLines(console, 1);
  } else if (ansi) {
    ClearToEol(console, 23, 1, 0);
  }
  const std::int16_t row = st.cursorRow, col = st.cursorCol;
  if (ansi) {
    DisplayAt(console, " Press (%}ENTER}) to Continue or (%}E}) to Exit ", {.fg = Color::kLightRed},
              {.row = 23, .col = 1, .center = true, .colorCodes = true});
  } else {
    if (st.cursorRow < 23) NewLines(console, 1);
    DisplayAt(console, std::string(20, ' ') + "Press (ENTER) to Continue or (E) to Exit", {},
              {.newLine = true});
  }
  st.noNewLineOnce = true;
  InputField(console,
             {.maxLen = 1,
              .colors = {.fg = Color::kLightGreen},
              .autoEnter = true,
              .echo = false,
              .pause = true},
             {.colors = {.fg = Color::kLightCyan}});
  if (ansi) {
    ClearToEol(console, 23, 1, 0);
    st.cursorRow = row;
    st.cursorCol = col;
  }
}

}  // namespace dalwick::console

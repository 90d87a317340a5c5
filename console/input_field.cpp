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
#include "console/field_editor.h"
#include "console/session_port.h"
#include "console/status_line.h"
#include "console/sysop_keys.h"
#include "platform/base/signals.h"

namespace dalwick::console {
namespace {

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
    ClosePort(console);
    Delay(console, DelaySeconds(2));
    OpenSessionPort(console);
    if (console.line.CarrierLost() != 0) EndAtCarrierLoss(console);
    s.localMode = false;
  }
}

namespace {

// The limits of every pass: the time limits (which may end the session) and
// the status line's refresh at each full and half minute. Returns the time
// the pass began.
std::int32_t WatchLimits(Console& console, bool& statusDrawn) {
  CheckTimeLimits(console);
  const std::int32_t now = DoorSeconds(console);
  if (now % 30 == 0) {
    if (!statusDrawn) DrawStatusLine(console);
    statusDrawn = true;
  } else {
    statusDrawn = false;
  }
  return now;
}

// What one pass read: the caller's key (a byte, a terminal key sequence
// which fields take whole and ignore, or none) and the sysop's.
struct PassKeys {
  std::string remote;
  std::string local;
  bool None() const { return remote.empty() && local.empty(); }
};

PassKeys ReadPassKeys(Console& console) {
  record::CallerSession& s = console.session;
  PassKeys keys;
  if (!s.localMode) {
    if (console.line.CarrierLost() != 0) EndAtCarrierLoss(console);
    keys.remote = ReadCallerKey(console);
  }
  if (keys.remote.size() == 1) console.state.keyCode = {.ch = keys.remote[0]};
  keys.local = console.keyboard.ReadKey();
  // With no caller's line the sysop's terminal is the session: once it has
  // hung up, the session ends at once like a caller's lost carrier (the
  // drop file goes back now, not after the keyboard time-out).
  if (s.localMode && keys.local.empty() && console.keyboard.HungUp()) {
    // An ending signal is said by main, once.
    if (platform::EndingSignal() == 0) {
      console.messages->Say("dalwick: the sysop's terminal hung up; the local session ends");
    }
    EndAtCarrierLoss(console);
  }
  return keys;
}

// The one key the field takes from a pass where both sides may have typed:
// Backspace from either, else Enter from either, else the sysop's character,
// else the caller's; -1 for none.
int FieldKey(const PassKeys& keys) {
  const auto code = [](const std::string& key) {
    return key.size() == 1 ? static_cast<unsigned char>(key[0]) : -1;
  };
  const int remote = code(keys.remote), local = code(keys.local);
  const auto either = [&](int key) { return remote == key || local == key; };
  if (either(8)) return 8;
  if (either(127)) return 127;
  if (either(13)) return 13;
  if (Printable(local)) return local;
  if (Printable(remote)) return remote;
  return -1;
}

// Shows what the editor made of a key on both screens.
void ShowEcho(Console& console, const Field& field, const std::vector<Echo>& echo) {
  ConsoleState& st = console.state;
  for (const Echo& step : echo) {
    switch (step.kind) {
      case Echo::Kind::kEraseLast:
        EraseLastCharacter(console, field.echo);
        break;
      case Echo::Kind::kBackToLine:
        st.cursorCol = static_cast<std::int16_t>(step.col);
        st.cursorRow = static_cast<std::int16_t>(st.cursorRow - 1);
        DisplayAt(console, "", {}, {.row = st.cursorRow, .col = st.cursorCol});
        break;
      case Echo::Kind::kBeep:
        DisplayAt(console, "", {}, {.beep = true});
        break;
      case Echo::Kind::kShow:
        DisplayAt(console, step.text, field.colors);
        break;
      case Echo::Kind::kWrap:
        // Blanks over the word, then the word again at the next line's start.
        st.cursorCol = static_cast<std::int16_t>(st.cursorCol - step.text.size());
        DisplayAt(console, std::string(step.text.size(), ' '), field.colors, {.newLine = true});
        DisplayAt(console, step.text, field.colors);
        break;
    }
  }
}

}  // namespace

std::string InputField(Console& console, const Field& field, const Prompt& prompt) {
  ConsoleState& st = console.state;
  const std::int32_t limit = static_cast<std::int32_t>(std::abs(field.timeOut.count()));

  // The cursor stays hidden while the sysop has the local display off.
  console.screen.ShowCursor(console.session.screenDisplay);
  st.inputResult.clear();
  const std::int32_t fieldStart = DoorSeconds(console);
  st.lastKeyTime = fieldStart;

  DisplayAt(console, prompt.text, prompt.colors,
            {.row = prompt.row, .col = prompt.col, .colorCodes = true});
  // Where the answer's first line begins: after the prompt, wherever that stands.
  FieldEditor editor({.maxLen = field.maxLen, .autoEnter = field.autoEnter, .echo = field.echo},
                     st.cursorCol);

  // The end by Enter or by maxLen.
  const auto finish = [&] {
    if (st.noNewLineOnce) {
      st.noNewLineOnce = false;
    } else {
      NewLines(console, 1);
    }
    st.inputResult = editor.Answer();
    return st.inputResult;
  };

  bool statusDrawn = false;
  for (;;) {
    const std::int32_t now = WatchLimits(console, statusDrawn);
    const PassKeys keys = ReadPassKeys(console);

    const int key = FieldKey(keys);
    if (Printable(key)) st.lastKeyTime = DoorSeconds(console);
    const Edit edit = editor.Type(key, st.cursorCol);
    ShowEcho(console, field, edit.echo);
    if (edit.done) return finish();

    if (!keys.local.empty()) {
      st.lastKeyTime = now;
      const bool enterTaken = HandleSysopKey(console, KeyCode(console, keys.local));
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

    if (keys.None()) {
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

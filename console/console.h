// The door console: the console state and the parts of the machine it drives.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/program_exit.h"
#include "platform/base/clock.h"
#include "platform/base/diagnostics.h"
#include "platform/files/file_names.h"
#include "platform/keys/key_decoder.h"
#include "platform/keys/keyboard.h"
#include "platform/line/line.h"
#include "platform/line/waiter.h"
#include "platform/process/sysop_shell.h"
#include "platform/screen/screen.h"
#include "record/caller_session.h"

namespace dalwick::console {

/// The console state shared by every console operation.
struct ConsoleState {
  std::int16_t cursorRow = 1;  // 1..23, where the next output starts
  std::int16_t cursorCol = 1;  // 1..80
  std::string inputResult;     // the last field input; "-1" when it timed out
  std::int32_t lastKeyTime = 0;
  platform::Key keyCode{};  // the last key examined
  bool noNewLineOnce = false;
  std::int16_t keyboardTimeout = 0;
  std::int16_t statusPage = 0;
  std::int16_t chatActive = 0;
  // The colour the local console's ANSI driver was left in by the last line
  // written through it (apart from the screen's own text colour).
  std::uint8_t ansiAttr = 0x07;
  // The door's clock (door_clock.h): the wall clock's milliseconds since
  // midnight and the monotonic count when it was first read; -1 until then.
  std::int64_t clockStartOfDayMs = -1;
  std::int64_t clockStartMonotonicMs = 0;
  // What the caller typed and fields have not taken yet (caller_keys.h): a
  // decoded key, or the start of an escape sequence and when its last byte came.
  platform::KeyDecoder callerKeys{platform::KeySource::kCallerLine};
  std::int64_t callerByteMs = 0;
  // The caller's line start-up chose; the session port opens it.
  platform::LineChoice line{};
};

/// How a session ends: with the closing screen (the farewell messages),
/// quietly, or because the caller's carrier was lost.
enum class SessionEnding { kFarewellScreen, kQuiet, kCarrierLost };

/// How the console ends the session it runs in; session start-up fills these
/// in (the console itself sits below the session code). Neither returns.
struct SessionHooks {
  std::function<void(SessionEnding ending)> endSession;
  std::function<void()> carrierLost;
};

/// The door's console: the caller session, the console state, and the line,
/// local screen, keyboard, clock and waiter it works through. One per program
/// run, made by main (or by a test) and handed to every console operation.
struct Console {
  record::CallerSession& session;
  platform::Line& line;
  platform::CellScreen& screen;
  platform::Keyboard& keyboard;
  platform::Clock& clock;
  platform::InputWaiter& waiter;
  ConsoleState state{};
  SessionHooks hooks{};
  /// Where F5 runs the sysop's shell; none (nullptr) leaves F5 with only the
  /// messages to the caller.
  platform::SysopShell* shell = nullptr;
  /// Where the one-line messages for the sysop go; main binds the door's sink.
  platform::Diagnostics* messages = &platform::StandardError();
  /// The session's file names (the drive map), through which the error log
  /// is found; set when the visit starts. None: the working folder's names.
  const platform::FileNames* files = nullptr;
};

/// Ends the session through its hook; unwinds to main even where no hook is set.
[[noreturn]] inline void EndSessionFromConsole(Console& console, SessionEnding ending) {
  if (console.hooks.endSession) console.hooks.endSession(ending);
  throw common::ProgramExit{0};
}

/// Hands a lost carrier to the session's carrier-loss handler; never returns.
[[noreturn]] inline void EndAtCarrierLoss(Console& console) {
  if (console.hooks.carrierLost) console.hooks.carrierLost();
  throw common::ProgramExit{0};
}

}  // namespace dalwick::console

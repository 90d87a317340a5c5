// Session end: the closing screen, the write-back, the port's release and
// the end of the program.
#include "session/session_end.h"

#include <string>

#include "common/program_exit.h"
#include "common/text.h"
#include "console/display.h"
#include "console/error_handler.h"
#include "console/error_log.h"
#include "console/session_port.h"
#include "session/drop_file_io.h"

namespace dalwick::session {

using console::Color;
constexpr console::Destination kLocalScreen = console::Destination::kLocalScreen;

namespace {

// Both lines go to caller and local screen alike. With ANSI, DisplayAt does the centring; a plain
// caller gets leading blanks counted by CentringPad instead.
void ClosingScreen(console::Console& console) {
  const record::CallerSession& s = console.session;
  const std::string bbs = common::TrimBlanks(s.bbsName);
  const bool ansi = s.ansiGraphics;

  console::NewLines(console, 1);
  // Used only for its length, so its capitals are never shown. It leaves out the ^ marks, which
  // are colour codes and take no column; counting them would shift the line. The cut to 78 keeps
  // at least one blank in front, but the text itself is sent uncut.
  std::string measured = ("Thank YOU FOR USING " + s.doorName).substr(0, 78);
  std::string text = "Thank you for using ^" + s.doorName + "^";
  if (ansi) {
    console::DisplayAt(console, text, {.fg = Color::kYellow},
                       {.center = true, .newLine = true, .colorCodes = true});
  } else {
    console::DisplayAt(console, std::string(CentringPad(measured.size()), ' ') + text,
                       {.fg = Color::kYellow}, {.newLine = true, .colorCodes = true});
  }

  console::NewLines(console, 1);
  // For "The Dalwick BBS" this measures 42, so a plain caller gets 19 blanks.
  measured = ("PLEASE WAIT WHILE " + bbs + " RELOADS.").substr(0, 78);
  text = "Please wait while |" + bbs + "| reloads.";
  if (ansi) {
    console::DisplayAt(console, text, {.fg = Color::kLightCyan},
                       {.center = true, .colorCodes = true});
  } else {
    console::DisplayAt(console, std::string(CentringPad(measured.size()), ' ') + text,
                       {.fg = Color::kLightCyan}, {.colorCodes = true});
  }
  console::DisplayAt(console, " ", {}, {.newLine = true});
}

}  // namespace

int CentringPad(int length) {
  const int room = 80 - length;
  // A text of 80 or more gets no blanks; a negative result would turn into a huge count when the
  // caller builds its string.
  if (room <= 0) return 0;
  const int half = room / 2;
  if (room % 2 == 0) return half;
  // Odd room only: length 27 leaves 53, half 26 is even and stays; length 25 leaves 55, half 27 is
  // odd and becomes 28.
  return half % 2 == 0 ? half : half + 1;
}

void EndSession(SessionContext& ctx, console::SessionEnding ending) {
  console::Console& console = ctx.console;
  record::CallerSession& s = ctx.record();
  // Cleared before anything can fail, so that an error during the ending makes
  // WriteBackAfterRunTimeError return at once instead of writing and closing again.
  ctx.running = false;

  if (ctx.localCommandLine) {
    // On the sysop's screen only, in the screen's own colour, which every
    // DisplayAt leaves at bright white on black.
    console::NewLines(console, 1, kLocalScreen);
    console::DisplayAt(console, "Returning you to DOS", {.fg = Color::kBrightWhite},
                       {.newLine = true, .to = kLocalScreen});
  } else {
    if (ending == console::SessionEnding::kFarewellScreen) ClosingScreen(console);
    console::Trap(console, console::ErrorLocation::kNone, [&] { WriteBackDropFile(ctx); });
  }

  // A local visit never opened a port: StartSession returns before OpenSessionPort.
  if (!s.localMode) console::ClosePort(console);
  console.screen.Present();
  // Leaves by exception, so this never returns to the caller, and the exit code is 0 for a lost
  // carrier too.
  throw common::ProgramExit{0};
}

void WriteBackAfterRunTimeError(SessionContext& ctx) {
  if (!ctx.running) return;
  // Cleared before the work, so a second call, or a failure inside this one, does not start it
  // again.
  ctx.running = false;
  console::Console& console = ctx.console;
  if (!ctx.localCommandLine)
    console::Trap(console, console::ErrorLocation::kNone, [&] { WriteBackDropFile(ctx); });
  if (!console.session.localMode) console::ClosePort(console);
  console.screen.Present();
}

void OnCarrierLost(SessionContext& ctx) {
  console::Console& console = ctx.console;
  // With the local display off only the two lines are skipped; the session still ends below.
  if (console.session.screenDisplay) {
    // The sysop's screen renders ANSI whatever the caller's terminal did:
    // these lines keep their colours also after a plain session.
    console::ClearScreen(console, 0, kLocalScreen);
    console::DisplayAt(console, "Carrier lost ...", {.fg = Color::kLightRed},
                       {.row = 10, .col = 20, .to = kLocalScreen});
    // No row or column, so it follows on the same line: the first text fills columns 20 to 35, and
    // the leading blank parts the two.
    console::DisplayAt(console, " Loading " + console.session.bbsName, {.fg = Color::kLightCyan},
                       {.newLine = true, .to = kLocalScreen});
  }
  EndSession(ctx, console::SessionEnding::kCarrierLost);
}

}  // namespace dalwick::session

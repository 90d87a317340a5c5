// The caller's port opened with the session's settings.
#include "console/session_port.h"

#include <string>

#include "common/program_exit.h"
#include "console/delay.h"
#include "console/display.h"

namespace dalwick::console {

platform::LineModes LineModesOf(const PortSettings& settings) {
  return {.rtsCts = (settings.flowControl & 2) != 0,
          .xonXoff = (settings.flowControl & 1) != 0,
          .speed = settings.speed};
}

PortAnswer OpenPort(Console& console, const PortSettings& settings) {
  PortAnswer answer;
  answer.failure = console.line.Open(console.state.line, LineModesOf(settings));
  // FOSSIL: the driver's answer is the signature only for a usable line.
  if (!settings.useFossil) {
    answer.ioWord = settings.ioWord;
  } else {
    answer.ioWord = answer.failure.empty() ? kFossilSignature : 0;
  }
  return answer;
}

void ClosePort(Console& console) {
  console.line.Close();
}

PortSettings SessionPortSettings(const Console& console) {
  PortSettings settings;
  settings.port = console.session.comPort;
  settings.ioWord = console.session.irq;
  settings.speed = 0;
  settings.flowControl = 3;
  settings.useFossil = console.session.useFossil;
  return settings;
}

void OpenSessionPort(Console& console) {
  const PortAnswer answer = OpenPort(console, SessionPortSettings(console));
  if (console.session.useFossil && answer.ioWord != kFossilSignature) {
    ClearScreen(console, 0);
    DisplayAt(console, "Fossil driver not initialized!", {.fg = Color::kLightRed, .blink = true},
              {.row = 10, .center = true, .newLine = true});
    console.messages->Say("dalwick: Fossil driver not initialized! (COM" +
                          std::to_string(console.session.comPort) + ")" +
                          (answer.failure.empty() ? "" : ": " + answer.failure));
    // For the sysop to read: a line that would not open has no hang-up to wake it.
    Delay(console.clock, DelaySeconds(5));
    EndSessionFromConsole(console, SessionEnding::kFarewellScreen);
  }
  if (answer.failure.empty()) return;
  // A line that cannot carry a caller (a missing device, /dev/null, a file, a
  // handle the BBS did not leave open) ends the door: the sysop reads why.
  DisplayAt(console, answer.failure.substr(0, 80), {.fg = Color::kLightRed},
            {.row = 10, .center = true, .newLine = true});
  console.messages->Say("dalwick: caller's line: " + console.state.line.what + ": " +
                        answer.failure);
  Delay(console.clock, DelaySeconds(2));
  throw common::ProgramExit{1};
}

}  // namespace dalwick::console

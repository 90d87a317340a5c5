// The caller's port opened with the session's settings.
#include "console/session_port.h"

#include <cstdio>

#include "console/delay.h"
#include "console/display.h"

namespace dalwick::console {

platform::PortSettings SessionPortSettings(const Console& console) {
  platform::PortSettings settings;
  settings.port = console.session.comPort;
  settings.ioWord = console.session.irq;
  settings.speed = 0;
  settings.flowControl = 3;
  settings.useFossil = console.session.useFossil;
  return settings;
}

void OpenSessionPort(Console& console) {
  const int answer = console.line.OpenPort(SessionPortSettings(console));
  if (!console.session.useFossil || answer == platform::kFossilSignature) return;
  ClearScreen(console, 0);
  DisplayAt(console, "Fossil driver not initialized!", {.fg = Color::kLightRed, .blink = true},
            {.row = 10, .center = true, .newLine = true});
  const std::string why = console.line.OpenFailure();
  console.messages->Say("dalwick: Fossil driver not initialized! (COM" +
                        std::to_string(console.session.comPort) + ")" +
                        (why.empty() ? "" : ": " + why));
  // For the sysop to read: a line that would not open has no hang-up to wake it.
  Delay(console.clock, DelaySeconds(5));
  EndSessionFromConsole(console, SessionEnding::kFarewellScreen);
}

}  // namespace dalwick::console

// GetKey and PlayAnsiMusic.
#include "console/get_key.h"

#include "console/caller_keys.h"
#include "console/door_clock.h"
#include "console/input_field.h"
#include "console/sysop_keys.h"

namespace dalwick::console {

std::string GetKey(Console& console) {
  record::CallerSession& s = console.session;
  ConsoleState& st = console.state;
  // A caller's key waits in the line while the sysop's is taken, so none is lost.
  std::string key = console.keyboard.ReadKey();
  if (key.size() > 1) {
    st.lastKeyTime = DoorSeconds(console);
    HandleSysopKey(console, KeyCode(console, key));
    return {};
  }
  if (key.empty() && !s.localMode) {
    if (console.line.CarrierLost() != 0) EndAtCarrierLoss(console);
    // The caller's keys as fields read them: a key a pause kept comes first,
    // a terminal's sequence is no key here.
    const std::string remote = ReadCallerKey(console);
    if (remote.size() == 1 && remote[0] != '\0') key = remote;
  }
  if (!key.empty()) {
    st.lastKeyTime = DoorSeconds(console);
    KeyCode(console, key);
    st.inputResult += key;
  }
  return key;
}

void PlayAnsiMusic(Console& console, std::string_view tune) {
  if (console.session.localMode) return;
  console.line.SendString("\x1B[M" + std::string(tune) + "\x0E");
}

}  // namespace dalwick::console

// The caller's keys: the line's bytes through the caller's key decoder.
#include "console/caller_keys.h"

#include <algorithm>

namespace dalwick::console {

std::string ReadCallerKey(Console& console) {
  ConsoleState& st = console.state;
  platform::KeyDecoder& decoder = st.callerKeys;
  const std::int64_t now = console.clock.Monotonic().count();
  // One key at a time: bytes are taken from the line only while no decoded
  // key waits, so a flood from the caller stays on the line.
  while (!decoder.Ready() && console.line.CharAvailable() != 0) {
    // CharAvailable tells a received NUL from nothing at all.
    const int byte = console.line.ReadChar();
    if (console.session.useFossil && byte == '*') continue;
    decoder.Feed(std::string(1, static_cast<char>(byte)));
    st.callerByteMs = now;
  }
  if (!decoder.Ready() && decoder.Pending() &&
      now - st.callerByteMs >= kCallerSequenceLimit.count()) {
    decoder.Flush();
  }
  return decoder.Next();
}

std::optional<std::chrono::milliseconds> CallerKeyWait(Console& console) {
  const ConsoleState& st = console.state;
  if (!st.callerKeys.Pending()) return std::nullopt;
  const std::int64_t waited = console.clock.Monotonic().count() - st.callerByteMs;
  return std::chrono::milliseconds(
      std::max<std::int64_t>(1, kCallerSequenceLimit.count() - waited));
}

void FlushCallerKeys(Console& console) {
  console.line.FlushInput();
  console.state.callerKeys.Clear();
}

}  // namespace dalwick::console

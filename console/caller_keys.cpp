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

void HoldCallerKeys(Console& console) {
  // One call reads at most this much, the dropped bytes included (a drop
  // takes what the line holds, some tens of KiB at a time).
  constexpr int kMostReads = 4096, kMostDrops = 32;
  ConsoleState& st = console.state;
  platform::KeyDecoder& decoder = st.callerKeys;
  const std::int64_t now = console.clock.Monotonic().count();
  int reads = 0, drops = 0;
  while (console.line.CharAvailable() != 0) {
    if (decoder.KeysWaiting() >= kPauseKeptKeys) {
      if (++drops > kMostDrops) return;
      console.line.FlushInput();
      continue;
    }
    if (++reads > kMostReads) return;
    const int byte = console.line.ReadChar();
    if (console.session.useFossil && byte == '*') continue;
    decoder.Feed(std::string(1, static_cast<char>(byte)));
    st.callerByteMs = now;
  }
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

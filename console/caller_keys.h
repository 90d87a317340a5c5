// The caller's keys as fields read them: the line's bytes one by one, and the
// escape sequences of the caller's terminal (arrows, Home, F-keys, a late
// answer to a cursor-position request) taken whole, so that no "[" and "A"
// land in an answer.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "console/console.h"

namespace dalwick::console {

/// How long the start of an escape sequence waits for the rest: a lone Esc,
/// or a sequence that stopped half way, counts as it stands after this.
inline constexpr std::chrono::milliseconds kCallerSequenceLimit{250};

/// The caller's next key: one byte (NUL is a byte like any other), "\0" and
/// a scan code for a terminal key, or "" when nothing is ready. With a FOSSIL
/// port a received "*" is dropped.
std::string ReadCallerKey(Console& console);

/// How long the input loop may sleep before a half sequence must be taken as
/// it stands; nullopt when none waits.
std::optional<std::chrono::milliseconds> CallerKeyWait(Console& console);

/// How many of the caller's keys a pause keeps for the fields after it;
/// what the caller sends beyond them while the door pauses is dropped.
inline constexpr std::size_t kPauseKeptKeys = 256;

/// Reads what the caller has sent while the door pauses, so that the line
/// never stands full of unread input (a hang-up behind a flood would wait
/// behind it): the keys are kept for the next field as a field would have
/// read them, up to kPauseKeptKeys, and the rest is dropped. Returns after
/// a bounded amount, so that the pause keeps its time however fast bytes come.
void HoldCallerKeys(Console& console);

/// Forgets what the caller typed that no field has read, on the line and in
/// a half sequence.
void FlushCallerKeys(Console& console);

}  // namespace dalwick::console

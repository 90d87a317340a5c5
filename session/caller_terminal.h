// The caller's terminal at start-up: asked whether it is ANSI and UTF-8
// (DALWICK_DETECT), and the line's character set (DALWICK_CHARSET).
#pragma once

#include <chrono>

#include "session/session_context.h"

namespace dalwick::session {

/// DALWICK_CHARSET: what the caller's terminal shows.
enum class CharsetSetting { kAuto, kCp437, kUtf8 };

/// The terminal settings of a door run, from the environment.
struct TerminalSettings {
  bool detect = true;  // DALWICK_DETECT=on|off
  CharsetSetting charset = CharsetSetting::kAuto;
  bool operator==(const TerminalSettings&) const = default;
};
TerminalSettings TerminalSettingsOf(const platform::Environment& env);

/// How long the terminal has to answer, all questions together.
inline constexpr std::chrono::milliseconds kDetectLimit{1000};

/// For a remote caller on an open line: asks the terminal when the drop file
/// did not switch ANSI on (or the character set is left to the terminal),
/// and puts the line in UTF-8 when the setting or the terminal says so.
void SetUpCallersTerminal(SessionContext& ctx);

}  // namespace dalwick::session

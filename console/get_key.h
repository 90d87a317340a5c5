// GetKey and PlayAnsiMusic: a key read without waiting, a tune for the caller.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace dalwick::console {

/// Reads one key without waiting, the sysop's first, and appends it to
/// state.inputResult; returns it ("" when none waits). A sysop's function or
/// cursor key acts as in any field and is not appended.
std::string GetKey(Console& console);

/// Sends the caller's terminal a tune in ANSI music (escape, "[M", the tune, code 14).
void PlayAnsiMusic(Console& console, std::string_view tune);

}  // namespace dalwick::console

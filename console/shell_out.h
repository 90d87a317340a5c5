// The sysop's shell (F5), with the caller told and waiting.
#pragma once

#include "console/console.h"

namespace dalwick::console {

/// Tells the caller the sysop has gone to the shell, runs the sysop's shell
/// (the console's SysopShell, never on the caller's line), and brings both
/// screens back after it; the wait does not count as keyboard idle time.
void ShellOut(Console& console);

}  // namespace dalwick::console

// The one place local function and cursor keys go during any field input.
#pragma once

#include "console/console.h"

namespace dalwick::console {

/// Acts on a key the sysop pressed at the local keyboard (its KeyCode value);
/// keys without a sysop action are ignored. True when the caller's Enter
/// ended a pause of the key's own (the shell's), which answers a pause
/// prompt the key interrupted as well.
bool HandleSysopKey(Console& console, int keyCode);

}  // namespace dalwick::console

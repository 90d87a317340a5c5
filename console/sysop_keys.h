// The one place local function and cursor keys go during any field input.
#pragma once

#include "console/console.h"

namespace dalwick::console {

/// Acts on a key the sysop pressed at the local keyboard (its KeyCode value);
/// keys without a sysop action are ignored.
void HandleSysopKey(Console& console, int keyCode);

}  // namespace dalwick::console

// The sysop-key dispatch point; the keys get their actions with the sysop console.
#include "console/sysop_keys.h"

namespace dalwick::console {

void HandleSysopKey(Console&, int) {}

}  // namespace dalwick::console

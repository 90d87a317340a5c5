// One visit run to its end: every way out of the door arrives here, and
// anything that escapes the door's own traps ends as a run-time error.
#pragma once

#include <string>

#include "door/download_menu.h"
#include "session/session_context.h"

namespace dalwick::door {

/// How a visit ended.
struct VisitEnd {
  int exitCode = 0;
  /// What escaped, in the program's own words; empty for an orderly end.
  std::string escaped{};
};

/// The run-time error number a failure that escaped is logged with: a file
/// failure its own, out of memory 7, an index out of range 9, overflow 6, a
/// string too long 14, a host error its DOS number, anything else 51 (which
/// has no text of its own: "Undefined error").
int EscapedErrorNumber(std::exception_ptr escaped);

/// Runs the door (RunDoor) and returns its exit code. Anything else than the
/// program's own exit that escapes is shown on the sysop's screen and logged
/// to TOLVANE.ERR as a run-time error; when the session had started, the drop
/// file is still written back. That end has exit code 1.
VisitEnd RunVisit(session::SessionContext& ctx, DoorParts& parts);

}  // namespace dalwick::door

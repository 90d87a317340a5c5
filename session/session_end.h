// Session end: the closing screen, the write-back, the port's release and
// the end of the program.
#pragma once

#include <string_view>

#include "session/session_context.h"

namespace dalwick::session {

/// Ends the session: the farewell ending shows the closing screen; the drop
/// file is written back unless the command line said LOCAL; the port is
/// released; exit code 0. (A run-time error never waits for it: the handler
/// logs and ends the program at once.)
[[noreturn]] void EndSession(SessionContext& ctx, console::SessionEnding ending);

/// After a run-time error that escaped every trap (already shown and logged):
/// when the session was running, the drop file is written back (unless the
/// command line said LOCAL) and the port released, so the BBS gets the
/// caller back with current values. Returns; does nothing a second time.
void WriteBackAfterRunTimeError(SessionContext& ctx);

/// The caller's carrier dropped: "Carrier lost ..." on the local screen, then
/// the session ends for the lost carrier (no farewell; the drop file is still written).
[[noreturn]] void OnCarrierLost(SessionContext& ctx);

/// Blanks in front of a text of `length` so that it stands centred on an
/// 80-column line: (80 - length) / 2, a half going to the even neighbour.
int CentringPad(int length);

}  // namespace dalwick::session

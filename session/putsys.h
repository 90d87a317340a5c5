// The drop-file write-back: the session returned to the BBS in the form it came in.
#pragma once

#include "session/session_context.h"

namespace dalwick::session {

/// Runs the writer of record().dropFileType; a type without one shows "Error
/// writing System File!!" on the local screen for 4 seconds and returns.
void WriteBackDropFile(SessionContext& ctx);

/// PCBOARD.SYS record 1 and the caller's users-file record, in place.
void WritePcboardSys(SessionContext& ctx);
/// USERS.SYS, the PCBOARD.SYS of its folder and the users-file record, in place.
void WriteUsersSys(SessionContext& ctx);
/// DOOR.SYS, replaced whole.
void WriteDoorSys(SessionContext& ctx);
/// CALLINFO.BBS, replaced whole.
void WriteCallInfo(SessionContext& ctx);
/// DORINFOx.DEF, replaced whole.
void WriteDorInfo(SessionContext& ctx);
/// SFDOORS.DAT, replaced whole.
void WriteSfDoors(SessionContext& ctx);
/// USERINFO.DAT, replaced whole (the DOOR.SYS beside it is left alone).
void WriteUserInfo(SessionContext& ctx);
/// TRIBBS.SYS, replaced whole.
void WriteTriBbs(SessionContext& ctx);

}  // namespace dalwick::session

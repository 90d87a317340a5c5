// The drop-file write-back: the session returned to the BBS in the form it came in.
#pragma once

#include "dropfile/drop_file_context.h"

namespace dalwick::dropfile {

/// Runs the writer of record().dropFileType; a type without one shows "Error
/// writing System File!!" on the local screen for 4 seconds and returns.
void WriteBackDropFile(DropFileContext& ctx);

/// PCBOARD.SYS record 1 and the caller's users-file record, in place.
void WritePcboardSys(DropFileContext& ctx);
/// USERS.SYS, the PCBOARD.SYS of its folder and the users-file record, in place.
void WriteUsersSys(DropFileContext& ctx);
/// DOOR.SYS, replaced whole.
void WriteDoorSys(DropFileContext& ctx);
/// CALLINFO.BBS, replaced whole.
void WriteCallInfo(DropFileContext& ctx);
/// DORINFOx.DEF, replaced whole.
void WriteDorInfo(DropFileContext& ctx);
/// SFDOORS.DAT, replaced whole.
void WriteSfDoors(DropFileContext& ctx);
/// USERINFO.DAT, replaced whole (the DOOR.SYS beside it is left alone).
void WriteUserInfo(DropFileContext& ctx);
/// TRIBBS.SYS, replaced whole.
void WriteTriBbs(DropFileContext& ctx);

}  // namespace dalwick::dropfile

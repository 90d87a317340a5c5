// The drop-file readers: the caller session filled from the file the BBS wrote.
#pragma once

#include <string_view>

#include "dropfile/drop_file_context.h"

namespace dalwick::dropfile {

/// The format a drop-file path names, by its end (kNone when none does).
record::DropFileType DropFileTypeOf(std::string_view dropFilePath);

/// Picks the reader by the end of record().dropFilePath and runs it (for
/// USERINFO.DAT the DOOR.SYS of the same folder first). An unknown name shows
/// the configuration error on the local screen and ends the program. For
/// GTUSER.BBS the port and node come from configuration lines 5 and 6, which
/// start-up reads before calling this (DropFileTypeOf tells it when).
void ReadDropFile(DropFileContext& ctx);

/// Returns when the file at `dropFilePath` exists; otherwise shows "Error
/// reading System File!!" and hands error 53 at `location` to the error handler.
void CheckDropFileExists(DropFileContext& ctx, std::string_view dropFilePath, int location);

/// PCBOARD.SYS, PCBOARD.DAT and the caller's users-file record (type 1).
void ReadPcboardSys(DropFileContext& ctx);
/// USERS.SYS with the PCBOARD.SYS of its folder, PCBOARD.DAT and the users file (type 2).
void ReadUsersSys(DropFileContext& ctx);
/// PCBOARD.DAT: the users-file path and record locking.
void ReadPcbDat(DropFileContext& ctx);

/// DOOR.SYS, 52 lines (31 and 33 line forms too) (type 3).
void ReadDoorSys(DropFileContext& ctx);
/// CALLINFO.BBS, 36 lines (type 4).
void ReadCallInfo(DropFileContext& ctx);
/// DORINFOx.DEF, 13 lines (type 6).
void ReadDorInfo(DropFileContext& ctx);
/// SFDOORS.DAT, 33 lines (type 7).
void ReadSfDoors(DropFileContext& ctx);
/// USERINFO.DAT, 19 lines, read over the DOOR.SYS of its folder (type 8).
void ReadUserInfo(DropFileContext& ctx);
/// GTUSER.BBS, one line (type 9).
void ReadGtUser(DropFileContext& ctx);
/// TRIBBS.SYS, 18 lines (type 10).
void ReadTriBbs(DropFileContext& ctx);

}  // namespace dalwick::dropfile

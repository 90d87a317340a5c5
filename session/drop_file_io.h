// The drop files on disk: start-up reads the files a format's decoder asks
// for, session end writes what its encoder gives, and both tell the sysop
// and the error handler when a file fails.
#pragma once

#include <string_view>

#include "common/error_location.h"
#include "session/session_context.h"

namespace dalwick::session {

/// Picks the format by the end of record().dropFilePath and fills the record
/// from its files (for USERINFO.DAT the DOOR.SYS of the same folder first).
/// An unknown name shows the configuration error on the local screen and ends
/// the program; so does every drop-file error, each its own way. For
/// GTUSER.BBS the port and node come from configuration lines 5 and 6, which
/// start-up reads before calling this (dropfile::DropFileTypeOf tells it when).
void ReadDropFile(SessionContext& ctx);

/// Returns when the file at `dropFilePath` exists; otherwise shows "Error
/// reading System File!!" and hands error 53 at `location` to the error handler.
void CheckDropFileExists(SessionContext& ctx, std::string_view dropFilePath,
                         common::ErrorLocation location);

/// Writes the record back in the format of record().dropFileType; a type
/// without a writer shows "Error writing System File!!" on the local screen
/// for 4 seconds and returns. A failed write goes to the run-time error handler.
void WriteBackDropFile(SessionContext& ctx);

}  // namespace dalwick::session

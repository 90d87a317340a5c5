// Choosing the drop-file reader by the file's name, and the check every reader runs first.
#include "dropfile/getsys.h"

#include <string>

#include "common/program_exit.h"
#include "console/delay.h"
#include "console/error_handler.h"
#include "dropfile/dropfile_text.h"
#include "dropfile/getsys_lines.h"
#include "platform/file_names.h"

namespace dalwick::dropfile {
namespace {

// Picks a drop-file reader by the path in the session record and runs it; an unknown name ends the
// program. Names are compared on an upper-cased copy, so their case does not matter. The readers
// find the path in that same record and leave the caller's data there. The existence check is for
// the readers to call before they open a file, and it turns an absent one into a local notice
// followed by the run-time error handler.
bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Shown on the local screen only: the caller has no port yet.
void ShowLocal(console::Console& console, std::string_view text) {
  console.screen.Write(text);
  console.screen.Present();
}

[[noreturn]] void ConfigurationError(DropFileContext& ctx) {
  auto& screen = ctx.console.screen;
  screen.Beep();
  ShowLocal(ctx.console,
            "\r\nConfiguration error!  You must specify the path to one of the following:\r\n"
            "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,\r\n"
            "DORINFOx.DEF, SFDOORS.DAT, GTUSER.BBS or TRIBBS.SYS\r\n");
  console::Delay(ctx.console, 3);
  // Thrown only after the three-second wait, so that the message can be read before the program
  // ends.
  throw common::ProgramExit{1};
}

}  // namespace

record::DropFileType DropFileTypeOf(std::string_view dropFilePath) {
  const std::string path = UpperCase(dropFilePath);
  // This is a view into path, so the upper-cased copy has to stay a named local that outlives it.
  const std::string_view last12 =
      std::string_view(path).substr(path.size() > 12 ? path.size() - 12 : 0);
  if (EndsWith(path, "PCBOARD.SYS")) return record::DropFileType::kPcboardSys;
  if (EndsWith(path, "USERS.SYS")) return record::DropFileType::kUsersSys;
  if (EndsWith(path, "DOOR.SYS")) return record::DropFileType::kDoorSys;
  if (EndsWith(path, "CALLINFO.BBS")) return record::DropFileType::kCallInfo;
  // Searched for instead of matched at the end, because the node digit varies. "DORINFO3.DEF"
  // fills the twelve characters exactly; "DORINFO12.DEF" loses its D to the cut and is not
  // recognised.
  if (last12.find("DORINFO") != std::string_view::npos) return record::DropFileType::kDorInfo;
  if (EndsWith(path, "SFDOORS.DAT")) return record::DropFileType::kSfDoors;
  if (EndsWith(path, "USERINFO.DAT")) return record::DropFileType::kUserInfo;
  if (EndsWith(path, "GTUSER.BBS")) return record::DropFileType::kGtUser;
  if (EndsWith(path, "TRIBBS.SYS")) return record::DropFileType::kTriBbs;
  return record::DropFileType::kNone;
}

void ReadDropFile(DropFileContext& ctx) {
  record::CallerSession& record = ctx.record();
  switch (DropFileTypeOf(record.dropFilePath)) {
    case record::DropFileType::kPcboardSys:
      return ReadPcboardSys(ctx);
    case record::DropFileType::kUsersSys:
      return ReadUsersSys(ctx);
    case record::DropFileType::kDoorSys:
      return ReadDoorSys(ctx);
    case record::DropFileType::kCallInfo:
      return ReadCallInfo(ctx);
    case record::DropFileType::kDorInfo:
      return ReadDorInfo(ctx);
    case record::DropFileType::kSfDoors:
      return ReadSfDoors(ctx);
    case record::DropFileType::kUserInfo: {
      // USERINFO.DAT carries only part of the caller; the DOOR.SYS beside it
      // gives the rest, and USERINFO.DAT's own lines win.
      record.savedDropFilePath = record.dropFilePath;
      // The 12 is the length of "USERINFO.DAT", which the match on the path's end guarantees is
      // there: "C:\BBS\USERINFO.DAT" becomes "C:\BBS\DOOR.SYS".
      record.dropFilePath =
          record.dropFilePath.substr(0, record.dropFilePath.size() - 12) + "DOOR.SYS";
      ReadDoorSys(ctx);
      // Put back before the second reader runs, so that the record names USERINFO.DAT again.
      record.dropFilePath = record.savedDropFilePath;
      return ReadUserInfo(ctx);
    }
    case record::DropFileType::kGtUser:
      return ReadGtUser(ctx);
    case record::DropFileType::kTriBbs:
      return ReadTriBbs(ctx);
    default:
      ConfigurationError(ctx);
  }
}

// MissingDropFile does not return, so a reader gets past this call only when the file was found.
void CheckDropFileExists(DropFileContext& ctx, std::string_view dropFilePath, int location) {
  if (platform::FileExists(ctx.files.HostPath(dropFilePath))) return;
  MissingDropFile(ctx, 53, location);
}

void MissingDropFile(DropFileContext& ctx, int errNumber, int location) {
  auto& screen = ctx.console.screen;
  screen.Clear(platform::Attribute(7, 0));
  screen.Beep();
  screen.SetTextAttribute(platform::Attribute(12, 0));
  screen.SetCursor(19, 20);
  ShowLocal(ctx.console, "Error reading System File!!");
  console::Delay(ctx.console, 4);
  console::RuntimeErrorHandler(ctx.console, errNumber, location);
}

}  // namespace dalwick::dropfile

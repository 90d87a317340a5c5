// The text drop-file readers other than DOOR.SYS: CALLINFO.BBS, DORINFOx.DEF,
// SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS and TRIBBS.SYS.
#include "session/dropfile_text.h"
#include "session/getsys.h"
#include "session/getsys_lines.h"

namespace dalwick::session {

void ReadCallInfo(SessionContext&) {}
void ReadDorInfo(SessionContext&) {}
void ReadSfDoors(SessionContext&) {}
void ReadUserInfo(SessionContext&) {}
void ReadGtUser(SessionContext&) {}
void ReadTriBbs(SessionContext&) {}

}  // namespace dalwick::session

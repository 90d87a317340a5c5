// The PCBoard readers: PCBOARD.SYS, USERS.SYS, PCBOARD.DAT and the users file.
#include "session/getsys.h"

namespace dalwick::session {

void ReadPcboardSys(SessionContext&) {}
void ReadUsersSys(SessionContext&) {}
void ReadPcbDat(SessionContext&) {}

}  // namespace dalwick::session

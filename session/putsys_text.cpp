// The text drop-file writers other than DOOR.SYS.
#include "session/putsys.h"
#include "session/putsys_lines.h"

namespace dalwick::session {

void WriteCallInfo(SessionContext&) {}
void WriteDorInfo(SessionContext&) {}
void WriteSfDoors(SessionContext&) {}
void WriteUserInfo(SessionContext&) {}
void WriteTriBbs(SessionContext&) {}

}  // namespace dalwick::session

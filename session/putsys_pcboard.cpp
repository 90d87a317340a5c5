// The PCBoard writers: records rewritten in place.
#include "session/putsys.h"

namespace dalwick::session {

void WritePcboardSys(SessionContext&) {}
void WriteUsersSys(SessionContext&) {}

}  // namespace dalwick::session

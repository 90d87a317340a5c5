// Choosing the drop-file writer by the format read, and its error path.
#include "session/putsys.h"

#include "console/delay.h"
#include "console/error_handler.h"

namespace dalwick::session {

void WriteBackDropFile(SessionContext& ctx) {
  switch (ctx.record().dropFileType) {
    case DropFileType::kPcboardSys:
      return WritePcboardSys(ctx);
    case DropFileType::kUsersSys:
      return WriteUsersSys(ctx);
    case DropFileType::kDoorSys:
      return WriteDoorSys(ctx);
    case DropFileType::kCallInfo:
      return WriteCallInfo(ctx);
    case DropFileType::kDorInfo:
      return WriteDorInfo(ctx);
    case DropFileType::kSfDoors:
      return WriteSfDoors(ctx);
    case DropFileType::kUserInfo:
      return WriteUserInfo(ctx);
    case DropFileType::kTriBbs:
      return WriteTriBbs(ctx);
    // GTUSER.BBS is not returned to the BBS, and type 5 has nothing to return.
    case DropFileType::kGtUser:
      return;
    default:
      if (static_cast<int>(ctx.record().dropFileType) == 5) return;
      break;
  }
  console::DrawErrorBanner(ctx.console);
  console::PutLocalText(ctx.console, 20, 20, "Error writing System File!!",
                        platform::Attribute(15, 0));
  console::Delay(ctx.console.clock, 4);
}

}  // namespace dalwick::session

// Choosing the drop-file writer by the format read, and its error path.
#include "dropfile/putsys.h"

#include "console/delay.h"
#include "console/error_handler.h"

namespace dalwick::dropfile {

void WriteBackDropFile(DropFileContext& ctx) {
  switch (ctx.record().dropFileType) {
    case record::DropFileType::kPcboardSys:
      return WritePcboardSys(ctx);
    case record::DropFileType::kUsersSys:
      return WriteUsersSys(ctx);
    case record::DropFileType::kDoorSys:
      return WriteDoorSys(ctx);
    case record::DropFileType::kCallInfo:
      return WriteCallInfo(ctx);
    case record::DropFileType::kDorInfo:
      return WriteDorInfo(ctx);
    case record::DropFileType::kSfDoors:
      return WriteSfDoors(ctx);
    case record::DropFileType::kUserInfo:
      return WriteUserInfo(ctx);
    case record::DropFileType::kTriBbs:
      return WriteTriBbs(ctx);
    // GTUSER.BBS is not returned to the BBS, and type 5 has nothing to return.
    case record::DropFileType::kGtUser:
      return;
    default:
      if (static_cast<int>(ctx.record().dropFileType) == 5) return;
      break;
  }
  console::DrawErrorBanner(ctx.console);
  console::PutLocalText(ctx.console, 20, 20, "Error writing System File!!",
                        platform::Attribute(15, 0));
  console::Delay(ctx.console, 4);
}

}  // namespace dalwick::dropfile

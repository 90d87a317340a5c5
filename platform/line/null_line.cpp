// The caller's line of a local session: there is none.
#include "platform/line/null_line.h"

namespace dalwick::platform {

std::unique_ptr<RawLine> MakeNullLine(const LineChoice&) {
  return std::make_unique<NullLine>();
}

}  // namespace dalwick::platform

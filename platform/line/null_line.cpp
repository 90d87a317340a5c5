// The caller's line of a local session: there is none.
#include "platform/line/null_line.h"

namespace dalwick::platform {

int NullLine::OpenPort(const PortSettings& settings) {
  return settings.ioWord;
}
void NullLine::ClosePort() {}
void NullLine::SendString(std::string_view) {}
int NullLine::CharAvailable() {
  return 0;
}
int NullLine::ReadChar() {
  return 0;
}
void NullLine::FlushInput() {}
int NullLine::CarrierLost() {
  return 0;
}
int NullLine::WaitHandle() const {
  return -1;
}
ChildHandles NullLine::TransferHandles() const {
  return {};
}

}  // namespace dalwick::platform

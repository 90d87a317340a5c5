// The caller's line of a local session: there is none.
#pragma once

#include "platform/line/line.h"

namespace dalwick::platform {

/// No line at all: nothing is opened, sends are dropped, nothing is ever
/// received and the carrier is never lost.
class NullLine : public Line {
 public:
  /// Does nothing; the in/out word comes back untouched.
  int OpenPort(const PortSettings& settings) override;
  void ClosePort() override;
  void SendString(std::string_view bytes) override;
  int CharAvailable() override;
  int ReadChar() override;
  void FlushInput() override;
  int CarrierLost() override;
  int WaitHandle() const override;
  ChildHandles TransferHandles() const override;
};

}  // namespace dalwick::platform

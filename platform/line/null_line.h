// The caller's line of a local session: there is none.
#pragma once

#include <memory>

#include "platform/line/raw_line.h"

namespace dalwick::platform {

/// No line at all: nothing is opened, sends are dropped, nothing is ever
/// received and the carrier is never lost.
class NullLine : public RawLine {
 public:
  std::string Open(const LineModes&) override { return ""; }
  void Close() override {}
  void SendString(std::string_view) override {}
  bool CharAvailable() override { return false; }
  int ReadChar() override { return 0; }
  void FlushInput() override {}
  bool CarrierLost() override { return false; }
  int WaitHandle() const override { return -1; }
  ChildHandles TransferHandles() const override { return {}; }
};

/// No line, for a choice of none.
std::unique_ptr<RawLine> MakeNullLine(const LineChoice& choice);

}  // namespace dalwick::platform

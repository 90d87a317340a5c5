// The caller's line on a serial device (a COM port, a USB adapter, a virtual
// modem, a pty).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <termios.h>

#include "platform/base/unique_fd.h"
#include "platform/line/fd_stream.h"
#include "platform/line/raw_line.h"

namespace dalwick::platform {

/// A serial device, opened raw and non-blocking without becoming the
/// controlling terminal. Carrier is the DCD line; a device that cannot report
/// DCD (a pty) has carrier until it hangs up. The device stays open while the
/// port is closed and opened again, so the call stays up and nothing the
/// caller types meanwhile is lost; Release (or the destructor) lets it go.
class SerialLine : public RawLine {
 public:
  /// The line on the device at `devicePath` (empty: no device for this port).
  explicit SerialLine(std::string devicePath);
  ~SerialLine() override;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  std::string Open(const LineModes& modes) override;
  void Close() override;
  void SendString(std::string_view bytes) override;
  bool CharAvailable() override;
  int ReadChar() override;
  void FlushInput() override;
  bool CarrierLost() override;
  int WaitHandle() const override;
  ChildHandles TransferHandles() const override;
  std::string TakeHeld() override { return stream_.TakeHeld(); }

  /// Closes the device, putting back the modes it had before the door opened it (HUPCL stays off).
  void Release();
  /// The device this line opens.
  const std::string& devicePath() const { return devicePath_; }
  /// Changes how long a stalled send waits before the line counts as dead.
  void SetSendStallLimit(std::chrono::milliseconds limit) { stream_.SetSendStallLimit(limit); }

 private:
  std::string OpenDevice();
  bool DcdLow();

  std::string devicePath_;
  UniqueFd fd_;
  bool open_ = false;
  bool failed_ = false;
  bool reportsDcd_ = true;
  std::optional<termios> originalModes_;
  FdStream stream_;
};

/// The device a choice names, as a raw line.
std::unique_ptr<RawLine> MakeSerialLine(const LineChoice& choice);

}  // namespace dalwick::platform

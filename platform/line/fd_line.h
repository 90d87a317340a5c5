// The caller's line on handles the BBS left open: a connected socket, pty or
// pipe given by number, or standard input and output.
#pragma once

#include <optional>
#include <string>

#include <termios.h>

#include "platform/line/fd_stream.h"
#include "platform/line/line.h"

namespace dalwick::platform {

/// A line on inherited descriptors. The descriptors belong to the BBS: they
/// are never closed nor switched to non-blocking mode, and closing the port
/// keeps them. The carrier is lost when the other end closes or hangs up
/// (POLLHUP, end of file, EPIPE, ECONNRESET); from then on the line has
/// nothing to wait for.
class FdLine : public Line {
 public:
  /// A line reading `in` and writing `out` (the same number for a socket).
  FdLine(int in, int out);
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  int OpenPort(const PortSettings& settings) override;
  void ClosePort() override;
  void SendString(std::string_view bytes) override;
  int CharAvailable() override;
  int ReadChar() override;
  void FlushInput() override;
  int CarrierLost() override;
  int WaitHandle() const override;
  ChildHandles TransferHandles() const override;

  /// Why the last open failed; empty after a good open.
  const std::string& failure() const { return failure_; }
  std::string OpenFailure() const override { return failure_; }
  /// Changes how long a stalled send waits before the line counts as dead.
  void SetSendStallLimit(std::chrono::milliseconds limit) { stream_.SetSendStallLimit(limit); }

 private:
  struct SavedModes {
    int fd;
    termios modes;
  };
  void MakeRaw(int fd, const PortSettings& settings);

  int in_;
  int out_;
  bool open_ = false;
  bool failed_ = false;
  bool attached_ = false;
  std::optional<SavedModes> savedIn_, savedOut_;
  std::string failure_;
  FdStream stream_;
};

}  // namespace dalwick::platform

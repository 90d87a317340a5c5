// The caller's line on handles the BBS left open: a connected socket, pty or
// pipe given by number, or standard input and output.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <termios.h>

#include "platform/line/fd_stream.h"
#include "platform/line/raw_line.h"

namespace dalwick::platform {

/// A line on inherited descriptors. The descriptors belong to the BBS: they
/// are never closed nor switched to non-blocking mode, and closing the port
/// keeps them. The carrier is lost when the other end closes or hangs up
/// (POLLHUP, end of file, EPIPE, ECONNRESET); from then on the line has
/// nothing to wait for.
class FdLine : public RawLine {
 public:
  /// A line reading `in` and writing `out` (the same number for a socket).
  FdLine(int in, int out);
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  /// "" when both handles are open and can carry a caller (a socket, a
  /// terminal, a pipe each way), else which one and why.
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

  /// Changes how long a stalled send waits before the line counts as dead.
  void SetSendStallLimit(std::chrono::milliseconds limit) { stream_.SetSendStallLimit(limit); }

 protected:
  /// The handles, for a line that makes them itself before its first Open.
  void UseHandles(int in, int out) {
    in_ = in;
    out_ = out;
  }

 private:
  struct SavedModes {
    int fd;
    termios modes;
  };
  void MakeRaw(int fd, const LineModes& modes);

  int in_;
  int out_;
  bool open_ = false;
  bool failed_ = false;
  bool attached_ = false;
  std::optional<SavedModes> savedIn_, savedOut_;
  FdStream stream_;
};

/// The handles a choice names, as a raw line.
std::unique_ptr<RawLine> MakeFdLine(const LineChoice& choice);

}  // namespace dalwick::platform

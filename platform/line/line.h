// The caller's line: a byte stream to and from the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/line/line_choice.h"

namespace dalwick::platform {

/// The descriptors a program is given as its standard input, output and error
/// output (-1 keeps the door's own).
struct ChildHandles {
  int in = -1;
  int out = -1;
  int err = -1;
  /// A terminal the program gets to itself (the sysop's shell): it runs in a
  /// process group of its own, the terminal's foreground one until it ends, so
  /// the terminal's Ctrl-C or Ctrl-Z reach it and not the door or its parent.
  int terminal = -1;
};

/// How a line that is a terminal device runs: raw bytes, with this flow
/// control, at this speed.
struct LineModes {
  bool rtsCts = true;
  bool xonXoff = true;
  std::int32_t speed = 0;  // bits per second; 0 keeps the speed the BBS set
};

/// The caller's byte stream: a serial device, an inherited socket or stdio, a
/// connection the door makes, or nothing at all in a local session. The line
/// is the one owner of its bytes.
class Line {
 public:
  virtual ~Line() = default;
  /// Opens the line `choice` names with `modes`; opening the same line again
  /// keeps it (only its modes are set anew), so nothing the caller sent is
  /// lost. "" when the line is open and usable, else why not, for the sysop.
  virtual std::string Open(const LineChoice& choice, const LineModes& modes) = 0;
  /// Closes the port: nothing is sent or read until the next Open; the device
  /// or handle stays as it is, and the call stays up for the BBS.
  virtual void Close() = 0;
  /// Queues every byte for sending, in order; dropped on a dead line.
  virtual void SendString(std::string_view bytes) = 0;
  /// Sends what the line has gathered of SendString. Reading or watching the
  /// line sends it too; the door calls this before any other wait (a delay,
  /// another program).
  virtual void Flush() {}
  /// True when a received byte waits.
  virtual bool CharAvailable() = 0;
  /// The next received byte (0 to 255), 0 when nothing waits.
  virtual int ReadChar() = 0;
  /// Discards every received byte not yet read.
  virtual void FlushInput() = 0;
  /// True once the caller is gone; false while connected or with no line open.
  virtual bool CarrierLost() = 0;
  /// A descriptor that becomes readable when input or a hang-up waits; -1 if none.
  virtual int WaitHandle() const = 0;
  /// The descriptors for one run of the protocol driver, with what the door
  /// sent before it on its way; -1 when there is no line. On a line whose
  /// filters change a transfer (telnet) they are relayed through them until
  /// EndTransfer.
  virtual ChildHandles StartTransfer() = 0;
  /// After the driver has ended: its last bytes are on the line.
  virtual void EndTransfer() {}
};

}  // namespace dalwick::platform

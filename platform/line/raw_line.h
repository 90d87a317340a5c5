// One kind of line under the caller's line: the bytes as they are on its
// descriptors, before the line's filters.
#pragma once

#include <string>
#include <string_view>

#include "platform/line/line.h"

namespace dalwick::platform {

/// A serial device, inherited handles, a TCP connection, or none. The caller's
/// line (PortLine) gathers the door's output, runs the filters and hands the
/// transfer over; a raw line only moves bytes and watches the carrier.
class RawLine {
 public:
  virtual ~RawLine() = default;
  /// Opens the line, or sets its modes anew when it is open already; "" when
  /// usable, else why not.
  virtual std::string Open(const LineModes& modes) = 0;
  /// The port is closed: nothing is sent or read until Open.
  virtual void Close() = 0;
  virtual void SendString(std::string_view bytes) = 0;
  virtual bool CharAvailable() = 0;
  /// The next received byte (0 to 255), 0 when nothing waits.
  virtual int ReadChar() = 0;
  virtual void FlushInput() = 0;
  virtual bool CarrierLost() = 0;
  virtual int WaitHandle() const = 0;
  /// The descriptors a protocol driver runs on; -1 when there is none.
  virtual ChildHandles TransferHandles() const = 0;
  /// What the line has read from its descriptor and not given out yet,
  /// taken: the driver must get it first.
  virtual std::string TakeHeld() { return {}; }
};

}  // namespace dalwick::platform

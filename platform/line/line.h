// The caller's line: the seven operations the door uses on a serial port.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dalwick::platform {

/// What OpenPort is given; the same settings reopen the port later.
struct PortSettings {
  int port = 0;            // 1..15 = COMn; 0 = do nothing
  int ioWord = 0;          // UART: the IRQ; FOSSIL: receives the driver's answer
  std::int32_t speed = 0;  // 0 = keep the speed the BBS set
  int flowControl = 3;     // bit 0 XON/XOFF, bit 1 RTS/CTS
  bool useFossil = false;
};

/// The FOSSIL driver's answer for "present and initialised".
inline constexpr int kFossilSignature = 0x1954;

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

/// The caller's byte stream: a serial device, an inherited socket or stdio, or
/// nothing at all in a local session. The line is the one owner of its bytes.
class Line {
 public:
  virtual ~Line() = default;
  /// Opens the port; returns the in/out word (kFossilSignature when a FOSSIL
  /// open succeeded, anything else is the failure path).
  virtual int OpenPort(const PortSettings& settings) = 0;
  /// Releases the port; the call stays up for the BBS.
  virtual void ClosePort() = 0;
  /// Queues every byte for sending, in order; dropped on a dead line.
  virtual void SendString(std::string_view bytes) = 0;
  /// Nonzero when a received character waits.
  virtual int CharAvailable() = 0;
  /// The next received character (0 to 255), 0 when nothing waits.
  virtual int ReadChar() = 0;
  /// Discards every received character not yet read.
  virtual void FlushInput() = 0;
  /// Nonzero when the caller is gone; 0 while connected or with no port open.
  virtual int CarrierLost() = 0;
  /// A descriptor that becomes readable when input or a hang-up waits; -1 if none.
  virtual int WaitHandle() const = 0;
  /// The descriptors a protocol driver runs on; -1 when there is no line.
  virtual ChildHandles TransferHandles() const = 0;
  /// The descriptors for one run of the protocol driver, with what the door
  /// sent before it on its way; on a line with a filter (telnet) they are
  /// relayed through it until EndTransfer.
  virtual ChildHandles StartTransfer() {
    Flush();
    return TransferHandles();
  }
  /// After the driver has ended: its last bytes are on the line.
  virtual void EndTransfer() {}
  /// Why the last OpenPort could not open the line, in words for the sysop;
  /// empty after a good open or when the line cannot tell.
  virtual std::string OpenFailure() const { return {}; }
  /// Sends what the line has gathered of SendString. Reading or watching the
  /// line sends it too; the door calls this before any other wait (a delay,
  /// another program).
  virtual void Flush() {}
  /// The line a DOOR32.SYS names by its comm type and handle, for while
  /// DALWICK_LINE is unset; false when it names none (a local visit).
  virtual bool UseDoor32Line(int commType, int handle) {
    (void)commType;
    (void)handle;
    return true;
  }
  /// The caller's terminal shows UTF-8 (true) or code page 437 (false): the
  /// door's bytes and the caller's keys are translated while it is UTF-8.
  virtual void UseUtf8(bool on) { (void)on; }
};

}  // namespace dalwick::platform

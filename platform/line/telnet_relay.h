// A protocol driver on a telnet line: its bytes relayed to and from the line
// through the line's telnet filter, so a file holding 0xFF or CR NUL arrives
// as it was sent.
#pragma once

#include <thread>

#include "platform/base/unique_fd.h"
#include "platform/line/line.h"
#include "platform/line/telnet_filter.h"

namespace dalwick::platform {

/// Relays between the caller's line and a socket pair whose other end the
/// driver gets as its standard input and output, on a thread of its own while
/// the door waits for the driver. What the driver sends has 0xFF doubled (and
/// CR NUL in NVT mode); what the caller sends has its telnet commands taken
/// out, and negotiation is answered, as on the door's own line.
class TelnetRelay {
 public:
  TelnetRelay(int lineIn, int lineOut, TelnetFilter& filter);
  /// Finish()es.
  ~TelnetRelay();
  TelnetRelay(const TelnetRelay&) = delete;
  TelnetRelay& operator=(const TelnetRelay&) = delete;

  /// The driver's end, for its standard input and output.
  ChildHandles driverHandles() const { return {driverEnd_.get(), driverEnd_.get()}; }
  /// Once the driver has ended: lets go of its end and waits until the
  /// driver's last bytes have reached the line.
  void Finish();

 private:
  void Run();

  int lineIn_;  // the caller's line: the door's, never closed here
  int lineOut_;
  TelnetFilter& filter_;
  UniqueFd relayEnd_;
  UniqueFd driverEnd_;
  std::thread thread_;
};

}  // namespace dalwick::platform

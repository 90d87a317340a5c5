// A protocol driver on a line with filters (telnet): its bytes relayed to and
// from the line through the line's filters, so a file holding 0xFF or CR NUL
// arrives as it was sent.
#pragma once

#include <string>
#include <thread>

#include "platform/base/unique_fd.h"
#include "platform/line/line.h"
#include "platform/line/line_filter.h"

namespace dalwick::platform {

/// Relays between the caller's line and a socket pair whose other end the
/// driver gets as its standard input and output, on a thread of its own while
/// the door waits for the driver. The line's filters run in transfer mode:
/// on telnet, what the driver sends has 0xFF doubled (and CR NUL in NVT
/// mode), what the caller sends has its commands taken out, and negotiation
/// is answered, as on the door's own line.
class TransferRelay {
 public:
  /// What the caller sent that the line had read and not yet passed on: the
  /// driver gets it first.
  struct Held {
    std::string data;  // through the filters already, as the door would have read it
    std::string raw;   // as read from the line, for the filters in transfer mode
  };
  TransferRelay(int lineIn, int lineOut, LineFilter& filters, Held held = {});
  /// Finish()es.
  ~TransferRelay();
  TransferRelay(const TransferRelay&) = delete;
  TransferRelay& operator=(const TransferRelay&) = delete;

  /// The driver's end, for its standard input and output.
  ChildHandles driverHandles() const { return {driverEnd_.get(), driverEnd_.get()}; }
  /// Once the driver has ended: lets go of its end and waits until the
  /// driver's last bytes have reached the line.
  void Finish();

 private:
  void Run();

  int lineIn_;  // the caller's line: the door's, never closed here
  int lineOut_;
  LineFilter& filters_;
  Held held_;
  UniqueFd relayEnd_;
  UniqueFd driverEnd_;
  std::thread thread_;
};

}  // namespace dalwick::platform

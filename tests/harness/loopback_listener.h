// A TCP listener on the loopback, as a BBS's telnet server listens for its
// callers: on a port the system picks, for the tests and the benchmarks.
#pragma once

#include <chrono>

#include "platform/base/unique_fd.h"

namespace dalwick::harness {

class LoopbackListener {
 public:
  /// Listening at once; port() is 0 if no listener could be made.
  LoopbackListener();

  int port() const { return port_; }

  /// The next connection, as the BBS accepts it; an empty descriptor if none
  /// came within `limit` (or the listener is closed).
  platform::UniqueFd Accept(std::chrono::milliseconds limit = std::chrono::seconds(30));

  /// A caller's connection to it, TCP_NODELAY as a telnet client sets it; an
  /// empty descriptor if it is refused.
  platform::UniqueFd Connect() const;

  /// Stops listening: a connection to the port is refused from now on.
  void Close() { fd_.Reset(); }

 private:
  platform::UniqueFd fd_;
  int port_ = 0;
};

}  // namespace dalwick::harness

// A TCP caller's line that sends each write at once while a protocol driver
// runs on it.
#pragma once

namespace dalwick::platform {

/// While it lives, a TCP socket sends every write at once (TCP_NODELAY);
/// after, the socket has its own setting back, for the BBS that keeps it.
/// Anything that is no TCP socket, or one that sends at once already, is left
/// as it is. A protocol's short frames (Zmodem's end-of-file exchange) would
/// otherwise wait behind Nagle's rule for the caller's delayed
/// acknowledgement, 40 ms each.
class TcpNoDelay {
 public:
  explicit TcpNoDelay(int fd);
  ~TcpNoDelay();
  TcpNoDelay(const TcpNoDelay&) = delete;
  TcpNoDelay& operator=(const TcpNoDelay&) = delete;

 private:
  int changed_ = -1;  // the socket whose setting comes back; -1 when none was changed
};

}  // namespace dalwick::platform

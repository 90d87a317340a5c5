// A TCP listener on the loopback for tests: a BBS's telnet server, or the
// server a host opens for one caller.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>

#include <gtest/gtest.h>

#include "tests/support/pty_pair.h"

namespace dalwick::testing {

/// Listens on 127.0.0.1 at a port of the kernel's choosing; takes one
/// connection at a time.
class Listener {
 public:
  Listener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd_.get(), 1) != 0 ||
        getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no listener";
    }
    port_ = ntohs(address.sin_port);
  }
  int port() const { return port_; }
  /// The next connection; none (-1) when nothing connected within `limit`.
  UniqueFd Accept(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    pollfd p{fd_.get(), POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) != 1) return UniqueFd();
    return UniqueFd(accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  }
  /// Stops listening: a connection to the port is refused from now on.
  void Close() { fd_.Reset(); }

 private:
  UniqueFd fd_;
  int port_ = 0;
};

}  // namespace dalwick::testing

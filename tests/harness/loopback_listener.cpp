// The loopback listener, its accept and a caller's connect.
#include "tests/harness/loopback_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdint>

namespace dalwick::harness {
namespace {

// Makes real TCP connections inside one machine: the constructor binds to port 0, asks the system
// which port it picked, and Connect dials that port while Accept takes the other end. Both ends
// are handed out as owned descriptors, and failures show as port 0 or an empty descriptor, not as
// an exit.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  return address;
}

}  // namespace

LoopbackListener::LoopbackListener() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  // Each step runs only if the one before succeeded, so port_ stays 0 after any failure.
  if (fd_ && bind(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      listen(fd_.get(), 1) == 0 &&
      getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port_ = ntohs(address.sin_port);
  }
}

platform::UniqueFd LoopbackListener::Accept(std::chrono::milliseconds limit) {
  pollfd ready{fd_.get(), POLLIN, 0};
  if (!fd_ || poll(&ready, 1, static_cast<int>(limit.count())) != 1) return {};
  return platform::UniqueFd(accept4(fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
}

platform::UniqueFd LoopbackListener::Connect() const {
  platform::UniqueFd caller(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const sockaddr_in address = Loopback(port_);
  if (!caller ||
      connect(caller.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {};
  }
  const int one = 1;
  // Without this, small writes such as single keys could be held back until earlier bytes are
  // acknowledged, which would distort timings.
  setsockopt(caller.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return caller;
}

}  // namespace dalwick::harness

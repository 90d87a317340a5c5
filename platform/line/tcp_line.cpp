// The caller's line on a TCP connection the door makes itself.
#include "platform/line/tcp_line.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

namespace dalwick::platform {
namespace {

// The host is held without its brackets, as the resolver wants it; the port stays text, since
// getaddrinfo takes it that way.
struct HostPort {
  std::string host;
  std::string port;
};

// HOST:PORT, with an IPv6 host in brackets; nothing when it is not one.
std::optional<HostPort> Split(std::string_view address) {
  // The last colon parts host and port, because an IPv6 host has colons of its own: "[::1]:23"
  // gives "[::1]" and "23".
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string_view host = address.substr(0, colon);
  const std::string_view port = address.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string_view::npos) {
    // Without brackets "::1:23" could be a host and a port or one longer address, so it is refused
    // rather than guessed at.
    return std::nullopt;
  }
  int number = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  // from_chars stops at the first character that is no digit, so "23x" is caught by the end check,
  // while too large a number sets the error. "[]:23" fails on its empty host.
  if (host.empty() || port.empty() || error != std::errc{} || end != port.data() + port.size() ||
      number < 1 || number > 65535) {
    return std::nullopt;
  }
  return HostPort{std::string(host), std::string(port)};
}

// Waits for a non-blocking connect to finish; 0 or the error.
int AwaitConnect(int fd, std::chrono::milliseconds limit) {
  pollfd p{fd, POLLOUT, 0};
  int ready;
  do {
    // A signal starts the wait over with the full limit, so the limit is not a strict bound on the
    // total time.
    ready = poll(&p, 1, static_cast<int>(limit.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) return ETIMEDOUT;
  if (ready < 0) return errno;
  int error = 0;
  socklen_t length = sizeof error;
  // Writable only means that the attempt is over. Whether it succeeded is in SO_ERROR, which is 0
  // for a connection that stands.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
  return error;
}

}  // namespace

// The base starts with no handles; Connect supplies them once there is a socket.
TcpLine::TcpLine(std::string address) : FdLine(-1, -1), address_(std::move(address)) {}

std::string TcpLine::Connect() {
  const std::optional<HostPort> where = Split(address_);
  if (!where) return TcpAddressProblem(address_);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(where->host.c_str(), where->port.c_str(), &hints, &found);
      error != 0) {
    return "cannot connect to " + address_ + ": " + gai_strerror(error);
  }
  int lastError = ECONNREFUSED;
  // Takes the addresses in the resolver's order and stops at the first that connects. The time
  // limit holds for each one, so two silent addresses can take 20 seconds. When all fail, the last
  // error is the one reported.
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    // Non-blocking while connecting, so that AwaitConnect and not the system sets the limit. A
    // socket that fails is closed at the end of its round.
    UniqueFd fd(
        socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (!fd) {
      lastError = errno;
      continue;
    }
    int error = connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0 ? 0 : errno;
    if (error == EINPROGRESS) error = AwaitConnect(fd.get(), kConnectLimit);
    if (error != 0) {
      lastError = error;
      continue;
    }
    // Blocking again, as an inherited socket is: the protocol driver gets it
    // as its standard input and output.
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    socket_ = std::move(fd);
    break;
  }
  freeaddrinfo(found);
  if (!socket_) return "cannot connect to " + address_ + ": " + std::strerror(lastError);
  UseHandles(socket_.get(), socket_.get());
  return "";
}

std::string TcpLine::Open(const LineModes& modes) {
  // Only a line without a socket connects: a reopen keeps the connection it has, and after a
  // failed try the next Open starts afresh.
  if (!socket_) {
    if (std::string why = Connect(); !why.empty()) return why;
  }
  return FdLine::Open(modes);
}

std::string TcpAddressProblem(std::string_view address) {
  // Uses the same Split as Connect, so an address that passes here is never refused there for its
  // form.
  if (Split(address)) return "";
  return "\"" + std::string(address) + "\" is no HOST:PORT (a host and a port 1 to 65535)";
}

std::unique_ptr<RawLine> MakeTcpLine(const LineChoice& choice) {
  return std::make_unique<TcpLine>(choice.address);
}

}  // namespace dalwick::platform

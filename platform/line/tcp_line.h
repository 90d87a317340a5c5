// The caller's line on a TCP connection the door makes itself: a host that
// runs doors through a server it opens for one caller names it with
// DALWICK_LINE=tcp:HOST:PORT.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/unique_fd.h"
#include "platform/line/fd_line.h"

namespace dalwick::platform {

/// A connection to HOST:PORT, made at the first Open and closed when the
/// line goes; on it the line is a socket like any other (telnet is found on
/// it as on an inherited TCP socket).
class TcpLine : public FdLine {
 public:
  /// How long the host's server has to accept.
  static constexpr std::chrono::seconds kConnectLimit{10};

  explicit TcpLine(std::string address);
  /// Connects first; why not when it cannot ("connection refused", "timed out").
  std::string Open(const LineModes& modes) override;

 private:
  std::string Connect();

  std::string address_;
  UniqueFd socket_;
};

/// Why `address` is no HOST:PORT ("" when it is one): a host (a name, an
/// IPv4 address, or an IPv6 address in brackets) and a port 1 to 65535.
std::string TcpAddressProblem(std::string_view address);

/// The connection a choice names, as a raw line.
std::unique_ptr<RawLine> MakeTcpLine(const LineChoice& choice);

}  // namespace dalwick::platform

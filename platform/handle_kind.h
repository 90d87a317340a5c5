// What an inherited handle is: the door treats a TCP socket, a Unix socket, a
// terminal and a pipe differently (telnet, the line's choice).
#pragma once

#include <chrono>

namespace dalwick::platform {

enum class HandleKind {
  kClosed,      // no such open handle
  kTcpSocket,   // a stream socket of the internet families
  kUnixSocket,  // any other socket
  kTerminal,    // a tty or pty
  kOther,       // a pipe, a file, a device that is no terminal
};

/// What `fd` is (fstat, the socket's family and type, isatty).
HandleKind KindOfHandle(int fd);

/// True when the first byte the peer sends on `fd` within `limit` is a
/// telnet command (IAC); the byte stays unread. Returns as soon as a byte is
/// there, or at once when the peer has hung up.
bool PeerStartsWithTelnet(int fd, std::chrono::milliseconds limit);

}  // namespace dalwick::platform

// What an inherited handle is: the door treats a TCP socket, a Unix socket, a
// terminal and a pipe differently (telnet, the line's choice).
#pragma once

#include <chrono>
#include <string>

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

/// The caller's line a DOOR32.SYS names, as a DALWICK_LINE value ("fd:N" or
/// "stdio"), and whether the host calls it telnet; an empty `line` is a
/// local session.
struct Door32Line {
  std::string line;
  bool telnet = false;
  bool operator==(const Door32Line&) const = default;
};

/// Comm type 2 with a handle that is an open socket: that socket, telnet;
/// comm type 1 with a handle that is an open terminal: that terminal; else
/// standard input and output when they are open and no terminal (a terminal
/// there is the sysop's); else none.
Door32Line ChooseDoor32Line(int commType, int handle);

/// True when the first byte the peer sends on `fd` within `limit` is a
/// telnet command (IAC); the byte stays unread. Returns as soon as a byte is
/// there, or at once when the peer has hung up.
bool PeerStartsWithTelnet(int fd, std::chrono::milliseconds limit);

}  // namespace dalwick::platform

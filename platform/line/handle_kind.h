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

/// What a caller's line uses a handle for.
enum class HandleUse { kRead, kWrite, kBoth };

/// Why `fd` cannot carry a caller's bytes for `use`, in words for the sysop
/// ("not open", "a plain file", "a device that is no terminal (such as
/// /dev/null)", "open for reading only"); "" when it can.
std::string HandleProblem(int fd, HandleUse use);

/// Why the open descriptor `fd` of a device the sysop named is no serial
/// line; "" when it is one (a terminal device: a COM port, an adapter, a pty).
std::string DeviceProblem(int fd);

/// Why a device could not be opened (open's errno), in the same words.
std::string DeviceOpenProblem(int error);

/// DeviceProblem for the device at `path`, opened without waiting and
/// closed again; why it cannot be opened, when it cannot.
std::string DeviceProblemNow(const std::string& path);

/// True when the first byte the peer sends on `fd` within `limit` is a
/// telnet command (IAC); the byte stays unread. Returns as soon as a byte is
/// there, or at once when the peer has hung up.
bool PeerStartsWithTelnet(int fd, std::chrono::milliseconds limit);

}  // namespace dalwick::platform

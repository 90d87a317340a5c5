// Real descriptor pairs for line tests: a pty, a socketpair, a pipe, and
// reading from them until an expected text arrives.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/base/unique_fd.h"
#include "platform/line/line.h"
#include "platform/line/raw_line.h"

namespace dalwick::testing {

using platform::UniqueFd;

/// A pty: the master is the caller's end; the slave (in the kernel's default
/// modes, held open the way a BBS holds its port) is the device the door opens
/// by `slavePath`.
struct PtyPair {
  UniqueFd master;
  UniqueFd slave;
  std::string slavePath;
};
/// Opens a pty pair; fails the test (and returns empty descriptors) if it cannot.
PtyPair OpenPty();

/// Two connected descriptors: a socketpair (either end reads and writes) or a
/// pipe (`first` reads, `second` writes).
struct FdPair {
  UniqueFd first;
  UniqueFd second;
};
FdPair OpenSocketPair();
/// A TCP connection on the loopback: `first` is the accepted socket a BBS
/// hands over, `second` the caller's end.
FdPair OpenTcpPair();
FdPair OpenPipe();

/// Writes every byte (the test fails on an error).
void WriteAll(int fd, std::string_view bytes);
/// Reads until `text` has arrived, the other end is gone, or `limit` passes; returns what came.
std::string ReadUntil(int fd, std::string_view text,
                      std::chrono::milliseconds limit = std::chrono::seconds(5));
/// Reads what arrives until nothing more comes for `quiet`.
std::string ReadQuiet(int fd, std::chrono::milliseconds quiet = std::chrono::milliseconds(100));

/// Copies bytes both ways between a caller's line and a program's socket
/// until the program closes its end (true) or `limit` passes (false). A
/// caller's program (rz, sz) talks through this instead of straight on a pty
/// master: lrzsz flushes the terminal it runs on as it exits, which on a pty
/// would throw away its own last bytes ("OO") before the other side has them.
bool RelayUntilClosed(int line, int program, std::chrono::milliseconds limit);

/// Waits, asleep in a PollWaiter, until the line has a character; false if none came in `limit`.
bool WaitForChar(platform::Line& line, std::chrono::milliseconds limit = std::chrono::seconds(5));
/// As above for a raw line (a device, handles), asleep in poll on its wait handle.
bool WaitForChar(platform::RawLine& line,
                 std::chrono::milliseconds limit = std::chrono::seconds(5));
/// Waits, asleep in a PollWaiter, until the line reports carrier loss; false if it did not in
/// `limit`.
bool WaitForCarrierLoss(platform::Line& line,
                        std::chrono::milliseconds limit = std::chrono::seconds(5));
bool WaitForCarrierLoss(platform::RawLine& line,
                        std::chrono::milliseconds limit = std::chrono::seconds(5));
/// Reads every character the line has now and any that follow within `quiet`.
std::string ReadLine(platform::Line& line,
                     std::chrono::milliseconds quiet = std::chrono::milliseconds(200));
std::string ReadLine(platform::RawLine& line,
                     std::chrono::milliseconds quiet = std::chrono::milliseconds(200));

}  // namespace dalwick::testing

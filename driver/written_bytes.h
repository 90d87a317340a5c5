// How much of the file a sender has sent, told from what it has written
// (/proc/PID/io) less the protocol's framing: progress without the sender
// printing any, which would cost it a write for every block. sz maps the
// file into memory, so its file offset tells nothing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "driver/lrzsz_output.h"

namespace dalwick::driver {

/// Bytes on the line for each byte of the file: Xmodem's and Ymodem's
/// 128-byte blocks carry 5 bytes more; Zmodem escapes its control bytes (as
/// often as they occur in the first MiB of the file, read from `file` at its
/// start without moving its offset) and adds a CRC and a frame end to every 1 KiB.
double LineBytesPerFileByte(Protocol protocol, int file);

class WrittenBytes {
 public:
  /// `opening`: what the sender writes before any of the file (sz's first
  /// header), which is not counted.
  WrittenBytes(pid_t pid, double lineBytesPerFileByte, std::uint64_t opening = 0);
  /// The file's bytes sent so far; nullopt when the process cannot be read.
  std::optional<std::uint64_t> Sent() const;

 private:
  pid_t pid_;
  double perFileByte_;
  std::uint64_t opening_;
};

}  // namespace dalwick::driver

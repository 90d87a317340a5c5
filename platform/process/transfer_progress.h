// The progress line a protocol driver writes while it sends: dszlrz writes
// it, the door reads it for the sysop's screen.
//
//   progress PROTOCOL SENT TOTAL RATE FILE
//
// PROTOCOL is xmodem, ymodem or zmodem; SENT and TOTAL are bytes (TOTAL 0 when
// the size is not known); RATE is bytes a second since the first byte went
// out; FILE, the rest of the line, is the path as the driver was given it.
// Fields are separated by one blank; the line ends with LF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dalwick::platform {

/// What lrzsz sends to make a receiver give up: ten CANs (five end any of
/// the three protocols) and ten backspaces to rub them out on a screen.
inline constexpr std::string_view kCancelReceiver =
    "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b\b\b";

struct TransferProgress {
  std::string protocol{};
  std::uint64_t sent = 0;
  std::uint64_t total = 0;
  std::uint64_t rate = 0;
  std::string file{};
};

/// The line, LF included.
std::string FormatProgressLine(const TransferProgress& progress);

/// The progress in a line (with or without its LF); nullopt for any other line.
std::optional<TransferProgress> ParseProgressLine(std::string_view line);

/// Seconds until the rest is sent at the rate; nullopt when it cannot be told.
std::optional<std::uint64_t> SecondsLeft(const TransferProgress& progress);

}  // namespace dalwick::platform

// The terminal modes a caller's line runs in: raw bytes, the asked flow
// control, the BBS's speed unless another is asked for.
#pragma once

#include <cstdint>
#include <optional>

#include <termios.h>

#include "platform/line/line.h"

namespace dalwick::platform {

/// The termios speed constant for a line speed in bits per second; none for
/// a speed the kernel has no constant for.
std::optional<speed_t> SpeedConstant(std::int32_t bitsPerSecond);

/// `modes` turned raw (8 data bits, no parity, no echo, no line editing, no
/// output processing), with the flow control of `line`, HUPCL cleared so
/// that closing never drops DTR, and the speed of `line` when it is a known
/// one (0 keeps the speed).
termios RawModes(const termios& modes, const LineModes& line);

}  // namespace dalwick::platform

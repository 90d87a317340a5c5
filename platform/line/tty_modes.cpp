// The terminal modes a caller's line runs in.
#include "platform/line/tty_modes.h"

#include <array>
#include <utility>

namespace dalwick::platform {

std::optional<speed_t> SpeedConstant(std::int32_t bitsPerSecond) {
  static constexpr std::array<std::pair<std::int32_t, speed_t>, 30> kSpeeds{{
      {50, B50},           {75, B75},           {110, B110},         {134, B134},
      {150, B150},         {200, B200},         {300, B300},         {600, B600},
      {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
      {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
      {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
      {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
      {3500000, B3500000}, {4000000, B4000000},
  }};
  for (const auto& [bps, constant] : kSpeeds) {
    if (bps == bitsPerSecond) return constant;
  }
  return std::nullopt;
}

termios RawModes(const termios& modes, const LineModes& line) {
  termios raw = modes;
  cfmakeraw(&raw);
  raw.c_cflag |= CREAD;
  // The BBS keeps the call when the door lets go of the port.
  raw.c_cflag &= ~HUPCL;
  if (line.rtsCts) {
    raw.c_cflag |= CRTSCTS;
  } else {
    raw.c_cflag &= ~CRTSCTS;
  }
  if (line.xonXoff) {
    raw.c_iflag |= IXON | IXOFF;
  } else {
    raw.c_iflag &= ~(IXON | IXOFF);
  }
  raw.c_iflag &= ~IXANY;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (line.speed > 0) {
    // A speed the kernel cannot set keeps the one the BBS set.
    if (auto constant = SpeedConstant(line.speed)) {
      cfsetispeed(&raw, *constant);
      cfsetospeed(&raw, *constant);
    }
  }
  return raw;
}

}  // namespace dalwick::platform

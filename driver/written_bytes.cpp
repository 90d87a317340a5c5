// The bytes a sender has written, as the file's bytes sent.
#include "driver/written_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <vector>

namespace dalwick::driver {

double LineBytesPerFileByte(Protocol protocol, int file) {
  if (protocol != Protocol::kZmodem) return 133.0 / 128.0;
  // sz escapes ZDLE, DLE, XON and XOFF, with or without the high bit.
  std::vector<char> sample(1 << 20);
  std::size_t got = 0;
  while (got < sample.size()) {
    const ssize_t n =
        pread(file, sample.data() + got, sample.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  std::size_t escaped = 0;
  for (std::size_t i = 0; i < got; ++i) {
    switch (static_cast<unsigned char>(sample[i]) & 0x7f) {
      case 0x18:
      case 0x10:
      case 0x11:
      case 0x13:
        ++escaped;
        break;
      default:
        break;
    }
  }
  const double escapes = got > 0 ? static_cast<double>(escaped) / static_cast<double>(got) : 0;
  return 1.0 + escapes + 6.0 / 1024.0;
}

WrittenBytes::WrittenBytes(pid_t pid, double lineBytesPerFileByte, std::uint64_t opening)
    : pid_(pid), perFileByte_(lineBytesPerFileByte), opening_(opening) {}

std::optional<std::uint64_t> WrittenBytes::Sent() const {
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string key;
  unsigned long long value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") {
      const std::uint64_t file = value > opening_ ? value - opening_ : 0;
      return static_cast<std::uint64_t>(static_cast<double>(file) / perFileByte_);
    }
  }
  return std::nullopt;
}

}  // namespace dalwick::driver

// The bytes a sender has written, as the file's bytes sent.
#include "driver/written_bytes.h"

#include <fstream>
#include <vector>

namespace dalwick::driver {

double LineBytesPerFileByte(Protocol protocol, const std::string& path) {
  // These blocks cost the same whatever they carry, so the file is not opened: 128 bytes go out as
  // 133, a ratio of about 1.039.
  if (protocol != Protocol::kZmodem) return 133.0 / 128.0;
  // sz escapes ZDLE, DLE, XON and XOFF, with or without the high bit.
  std::ifstream in(path, std::ios::binary);
  std::vector<char> sample(1 << 20);
  in.read(sample.data(), static_cast<std::streamsize>(sample.size()));
  const std::streamsize got = in.gcount();
  std::streamsize escaped = 0;
  for (std::streamsize i = 0; i < got; ++i) {
    // The mask drops the high bit, so one case serves both forms: 0x91 & 0x7f is 0x11.
    switch (static_cast<unsigned char>(sample[static_cast<std::size_t>(i)]) & 0x7f) {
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
  // An empty or unreadable file gives got == 0 and counts as having no escapes, which avoids
  // dividing by zero.
  const double escapes = got > 0 ? static_cast<double>(escaped) / static_cast<double>(got) : 0;
  // An escaped byte takes two on the line, so its share is added once: a quarter escaped gives 1 +
  // 0.25 + 0.0059, about 1.256.
  return 1.0 + escapes + 6.0 / 1024.0;
}

WrittenBytes::WrittenBytes(pid_t pid, double lineBytesPerFileByte)
    : pid_(pid), perFileByte_(lineBytesPerFileByte) {}

std::optional<std::uint64_t> WrittenBytes::Sent() const {
  std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
  std::string key;
  unsigned long long value = 0;
  while (io >> key >> value) {
    // The key is read up to the blank and so keeps its colon. With a ratio of 133/128, a value of
    // 13300 gives 12800 bytes of the file.
    if (key == "wchar:")
      return static_cast<std::uint64_t>(static_cast<double>(value) / perFileByte_);
  }
  return std::nullopt;
}

}  // namespace dalwick::driver

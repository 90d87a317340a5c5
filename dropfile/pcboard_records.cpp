// The PCBoard binary records: little-endian fields and record-in-place file access.
#include "dropfile/pcboard_records.h"

namespace dalwick::dropfile {

// The numeric reads all pass this bounds test, so a field cut by the record's end keeps the bytes
// that exist: with 10 bytes ending in 'B', Int16(9) is 0x0042.
std::uint8_t BinaryRecord::Byte(std::size_t offset) const {
  return offset < bytes_.size() ? static_cast<std::uint8_t>(bytes_[offset]) : 0;
}

std::int16_t BinaryRecord::Int16(std::size_t offset) const {
  return static_cast<std::int16_t>(UInt16(offset));
}

std::uint16_t BinaryRecord::UInt16(std::size_t offset) const {
  return static_cast<std::uint16_t>(Byte(offset) | (Byte(offset + 1) << 8));
}

std::int32_t BinaryRecord::Int32(std::size_t offset) const {
  // Each byte is widened to unsigned 32 bits before the shift; as a promoted int, a top byte of
  // 0x80 or more would not fit when shifted by 24.
  const std::uint32_t value = std::uint32_t{Byte(offset)} | (std::uint32_t{Byte(offset + 1)} << 8) |
                              (std::uint32_t{Byte(offset + 2)} << 16) |
                              (std::uint32_t{Byte(offset + 3)} << 24);
  return static_cast<std::int32_t>(value);
}

std::string BinaryRecord::Text(std::size_t offset, std::size_t size) const {
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size && offset + i < bytes_.size(); ++i) text[i] = bytes_[offset + i];
  return text;
}

void BinaryRecord::Put(std::size_t offset, std::uint8_t value) {
  if (offset < bytes_.size()) bytes_[offset] = static_cast<char>(value);
}

void BinaryRecord::SetByte(std::size_t offset, long long value) {
  Put(offset, static_cast<std::uint8_t>(value & 0xFF));
}

void BinaryRecord::SetInt16(std::size_t offset, long long value) {
  // Unsigned conversion wraps modulo 2^64, so negatives keep their two's complement low bytes: -5
  // is stored as FB FF, and 70000 (0x11170) as 70 11.
  const auto bits = static_cast<std::uint64_t>(value);
  Put(offset, static_cast<std::uint8_t>(bits & 0xFF));
  Put(offset + 1, static_cast<std::uint8_t>((bits >> 8) & 0xFF));
}

void BinaryRecord::SetInt32(std::size_t offset, long long value) {
  const auto bits = static_cast<std::uint64_t>(value);
  for (int i = 0; i < 4; ++i)
    Put(offset + static_cast<std::size_t>(i), static_cast<std::uint8_t>((bits >> (8 * i)) & 0xFF));
}

void BinaryRecord::SetText(std::size_t offset, std::size_t size, std::string_view text, char pad) {
  // An empty text fills the whole field with pad, and Put keeps the caller's string from growing.
  for (std::size_t i = 0; i < size; ++i) {
    Put(offset + i, static_cast<std::uint8_t>(i < text.size() ? text[i] : pad));
  }
}

}  // namespace dalwick::dropfile

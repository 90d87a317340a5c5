// The PCBoard binary records (PCBOARD.SYS, the users file, USERS.SYS): fields
// at fixed offsets, little-endian integers, and the record-in-place file access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dalwick::dropfile {

/// PCBOARD.SYS record 1.
inline constexpr std::size_t kPcbSysRecordSize = 128;
/// One record of the PCBoard users file.
inline constexpr std::size_t kPcbUserRecordSize = 400;
/// USERS.SYS record 1 below version 1500, and from 1500 on.
inline constexpr std::size_t kUsersSysShortSize = 258;
inline constexpr std::size_t kUsersSysLongSize = 285;

/// A binary record as read. Bytes past its end (a record shorter than its
/// nominal length) read as blanks in texts and zeros in numbers, and writes
/// past its end are dropped, so the record goes back at the length it was read.
class BinaryRecord {
 public:
  explicit BinaryRecord(std::string& bytes) : bytes_(bytes) {}

  std::uint8_t Byte(std::size_t offset) const;
  std::int16_t Int16(std::size_t offset) const;
  std::uint16_t UInt16(std::size_t offset) const;
  std::int32_t Int32(std::size_t offset) const;
  /// The `size` bytes at `offset`, missing ones as blanks.
  std::string Text(std::size_t offset, std::size_t size) const;

  /// Stores the low byte of value.
  void SetByte(std::size_t offset, long long value);
  /// Stores the low 16 bits of value, least significant byte first.
  void SetInt16(std::size_t offset, long long value);
  /// Stores the low 32 bits of value, least significant byte first.
  void SetInt32(std::size_t offset, long long value);
  /// Stores text cut to `size` bytes or padded on the right with `pad`.
  void SetText(std::size_t offset, std::size_t size, std::string_view text, char pad = ' ');

 private:
  void Put(std::size_t offset, std::uint8_t value);
  std::string& bytes_;
};

}  // namespace dalwick::dropfile

// The PCBoard binary records (PCBOARD.SYS, the users file, USERS.SYS): fields
// at fixed offsets, little-endian integers, and the record-in-place file access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace dalwick::session {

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

/// Record `number` (counted from 1) of a file of `size`-byte records, as far
/// as the file has it (empty past its end). Record numbers below 1 fail with
/// error 63. With `lock`, read under a shared lock on the record's bytes.
/// Throws platform::FileFailure.
std::string ReadRecord(const std::string& hostPath, long number, std::size_t size, bool lock,
                       platform::Clock& clock);

/// Writes `bytes` over record `number` of a file of `size`-byte records, in
/// place (the rest of the file is not touched, and the file must exist).
/// With `lock`, under an exclusive lock on exactly those bytes, retried
/// platform::ShareRetries() times with a short sleep while another holds it.
/// Throws platform::FileFailure.
void WriteRecordInPlace(const std::string& hostPath, long number, std::size_t size,
                        std::string_view bytes, bool lock, platform::Clock& clock);

}  // namespace dalwick::session

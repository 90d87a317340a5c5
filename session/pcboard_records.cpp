// The PCBoard binary records: little-endian fields and record-in-place file access.
#include "session/pcboard_records.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "platform/file_names.h"

namespace dalwick::session {

// Decodes and encodes little-endian fields in a byte string the caller owns, and moves single
// records between such strings and a file. BinaryRecord edits that string directly, and its
// accessors go through the bounds checks in Byte and Put, so a short record neither grows nor
// faults. ReadRecord and WriteRecordInPlace each open the file, optionally lock the record's
// range, transfer the bytes and close it again. No lock therefore spans a read and the later
// write.
std::uint8_t BinaryRecord::Byte(std::size_t offset) const {
  return offset < bytes_.size() ? static_cast<std::uint8_t>(bytes_[offset]) : 0;
}

std::int16_t BinaryRecord::Int16(std::size_t offset) const {
  return static_cast<std::int16_t>(
      static_cast<std::uint16_t>(Byte(offset) | (Byte(offset + 1) << 8)));
}

std::int32_t BinaryRecord::Int32(std::size_t offset) const {
  // Each byte is widened to 32 unsigned bits before shifting, so a top byte of 0x80 or more never
  // shifts into the sign bit of an int.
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
  // Going through unsigned bits keeps the low bytes of negative or oversized values: 70000 is
  // 0x11170, so 0x70 and 0x11 are stored and Int16 reads back 4464.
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
  for (std::size_t i = 0; i < size; ++i) {
    Put(offset + i, static_cast<std::uint8_t>(i < text.size() ? text[i] : pad));
  }
}

namespace {

constexpr auto kLockRetrySleep = std::chrono::milliseconds(100);
constexpr int kBadRecordNumber = 63;
constexpr int kPermissionDenied = 70;

[[noreturn]] void Fail(int err) {
  throw platform::FileFailure{platform::RunTimeErrorNumber(err)};
}

// Owns one descriptor and closes it on every exit, including a throw from Fail. Copying is deleted
// because two owners would close the same descriptor twice.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

off_t RecordOffset(long number, std::size_t size) {
  if (number < 1) throw platform::FileFailure{kBadRecordNumber};
  // Records count from 1, so record 2 of 400-byte records starts at byte 400.
  return static_cast<off_t>(number - 1) * static_cast<off_t>(size);
}

// Takes a lock on [offset, offset + length) the way DOS sharing retries a
// conflict: a few more tries with a short sleep between, then "Permission denied".
void LockBytes(int fd, short type, off_t offset, std::size_t length, platform::Clock& clock) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = static_cast<off_t>(length);
  for (int attempt = 0;; ++attempt) {
    // F_SETLK returns at once on a conflict instead of blocking, which leaves the waiting to this
    // loop and its clock. With ShareRetries() at 3, a steady conflict means four tries and three
    // sleeps before the failure.
    if (fcntl(fd, F_SETLK, &lock) == 0) return;
    if (errno == EINTR) continue;
    if (errno != EACCES && errno != EAGAIN) Fail(errno);
    if (attempt >= platform::ShareRetries()) throw platform::FileFailure{kPermissionDenied};
    clock.Sleep(kLockRetrySleep);
  }
}

}  // namespace

std::string ReadRecord(const std::string& hostPath, long number, std::size_t size, bool lock,
                       platform::Clock& clock) {
  const off_t offset = RecordOffset(number, size);
  Fd fd(open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) Fail(errno);
  if (lock) LockBytes(fd.get(), F_RDLCK, offset, size, clock);
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        pread(fd.get(), bytes.data() + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    // End of file inside the record is not an error. A 258-byte file read with size 285 yields 258
    // bytes, and the resize below drops the unread tail.
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;  // closing the file releases the lock
}

void WriteRecordInPlace(const std::string& hostPath, long number, std::size_t size,
                        std::string_view bytes, bool lock, platform::Clock& clock) {
  const off_t offset = RecordOffset(number, size);
  // The record number has already been checked, so a bad one fails even with nothing to write;
  // otherwise empty input returns without opening the file.
  if (bytes.empty()) return;
  // Without O_CREAT or O_TRUNC, a missing file fails and the other records survive.
  Fd fd(open(hostPath.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0) Fail(errno);
  if (lock) LockBytes(fd.get(), F_WRLCK, offset, size, clock);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd.get(), bytes.data() + done, bytes.size() - done,
                             offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  // Flushes while the lock, if taken, is still held, and reports a flush error as a failed write.
  if (fsync(fd.get()) != 0) Fail(errno);
}

}  // namespace dalwick::session

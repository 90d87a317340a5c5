// Records of shared binary files, read and rewritten in place at their
// offset under a byte-range lock, the way other nodes expect.
#include "platform/files/record_file.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/unique_fd.h"
#include "platform/files/file_names.h"

namespace dalwick::platform {

namespace {

constexpr auto kLockRetrySleep = std::chrono::milliseconds(100);
constexpr int kBadRecordNumber = 63;
constexpr int kPermissionDenied = 70;

[[noreturn]] void Fail(int err) {
  throw FileFailure{RunTimeErrorNumber(err)};
}

off_t RecordOffset(long number, std::size_t size) {
  if (number < 1) throw FileFailure{kBadRecordNumber};
  return static_cast<off_t>(number - 1) * static_cast<off_t>(size);
}

// Takes a lock on [offset, offset + length) the way DOS sharing retries a
// conflict: a few more tries with a short sleep between, then "Permission denied".
void LockBytes(int fd, short type, off_t offset, std::size_t length, int shareRetries,
               Clock& clock) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = static_cast<off_t>(length);
  for (int attempt = 0;; ++attempt) {
    if (fcntl(fd, F_SETLK, &lock) == 0) return;
    if (errno == EINTR) continue;
    if (errno != EACCES && errno != EAGAIN) Fail(errno);
    if (attempt >= shareRetries) throw FileFailure{kPermissionDenied};
    clock.Sleep(kLockRetrySleep);
  }
}

}  // namespace

std::string ReadRecord(const std::string& hostPath, long number, std::size_t size, RecordLock lock,
                       Clock& clock) {
  const off_t offset = RecordOffset(number, size);
  // A FIFO or a device in the users file's place is Bad File Mode, not a
  // door held for ever or a record of zeros.
  const UniqueFd fd = OpenRegularFile(hostPath, OpenFor::kReading);
  if (lock.lock) LockBytes(fd.get(), F_RDLCK, offset, size, lock.shareRetries, clock);
  std::string bytes(size, '\0');
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n =
        pread(fd.get(), bytes.data() + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  bytes.resize(done);
  return bytes;  // closing the file releases the lock
}

void WriteRecordInPlace(const std::string& hostPath, long number, std::size_t size,
                        std::string_view bytes, RecordLock lock, Clock& clock) {
  RecordSet set;
  set.Add(hostPath, number, size, bytes, lock, clock);
  set.Write();
}

RecordSet::~RecordSet() {
  for (Record& record : records_) Unmap(record);
}

void RecordSet::Unmap(Record& record) {
  if (record.mapping != nullptr) munmap(record.mapping, record.mappingLength);
  record.mapping = nullptr;
  record.mapped = nullptr;
}

void RecordSet::Add(const std::string& hostPath, long number, std::size_t size,
                    std::string_view bytes, RecordLock lock, Clock& clock) {
  const off_t offset = RecordOffset(number, size);
  if (bytes.empty()) return;
  // Read and write, for the mapping; a file this user may only write is
  // written the plain way.
  UniqueFd fd;
  bool readable = true;
  try {
    fd = OpenRegularFile(hostPath, OpenFor::kReadingAndWriting);
  } catch (const FileFailure& failure) {
    if (failure.errNumber != kPermissionDenied) throw;
    fd = OpenRegularFile(hostPath, OpenFor::kWriting);
    readable = false;
  }
  if (lock.lock) LockBytes(fd.get(), F_WRLCK, offset, size, lock.shareRetries, clock);
  Record record{.fd = std::move(fd), .offset = offset, .bytes = std::string(bytes)};
  struct stat st {};
  const off_t end = offset + static_cast<off_t>(bytes.size());
  if (readable && fstat(record.fd.get(), &st) == 0 && end <= st.st_size) {
    const long page = sysconf(_SC_PAGESIZE);
    const off_t start = offset - offset % page;
    const std::size_t length = static_cast<std::size_t>(end - start);
    void* mapping =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, record.fd.get(), start);
    if (mapping != MAP_FAILED) {
      record.mapping = mapping;
      record.mappingLength = length;
      record.mapped = static_cast<char*>(mapping) + (offset - start);
      // A byte of the record on each of its pages written once with what it
      // holds: the page's fault, and any wait for it to be read or made
      // writable, happen now, not between the set's writes. Only the
      // record's own bytes: the rest of a page may be another node's record.
      for (off_t at = offset; at < end; at = at - at % page + page) {
        volatile char* byte = record.mapped + (at - offset);
        *byte = *byte;
      }
    }
  }
  records_.push_back(std::move(record));
}

void RecordSet::Write() {
  // The records put in place one after the other, and only then the flushes.
  for (const Record& record : records_) {
    if (record.mapped != nullptr) {
      std::memcpy(record.mapped, record.bytes.data(), record.bytes.size());
      continue;
    }
    for (std::size_t done = 0; done < record.bytes.size();) {
      const ssize_t n =
          pwrite(record.fd.get(), record.bytes.data() + done, record.bytes.size() - done,
                 record.offset + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
      done += static_cast<std::size_t>(n);
    }
  }
  for (Record& record : records_) {
    if (record.mapping != nullptr && msync(record.mapping, record.mappingLength, MS_SYNC) != 0) {
      Fail(errno);
    }
    Unmap(record);
    if (fsync(record.fd.get()) != 0) Fail(errno);
  }
  records_.clear();  // closing the files releases the locks
}

void RewriteFileInPlace(const std::string& hostPath, std::string_view bytes, int shareRetries,
                        Clock& clock) {
  const UniqueFd fd = OpenRegularFile(hostPath, OpenFor::kWriting);
  LockBytes(fd.get(), F_WRLCK, 0, 0, shareRetries,
            clock);  // length 0: the whole file, however long
  if (ftruncate(fd.get(), 0) != 0) Fail(errno);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n =
        pwrite(fd.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  if (fsync(fd.get()) != 0) Fail(errno);
}

}  // namespace dalwick::platform

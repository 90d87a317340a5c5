// Records of shared binary files (the PCBoard users file), read and rewritten
// in place at their offset under a byte-range lock.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "platform/base/clock.h"
#include "platform/base/unique_fd.h"

namespace dalwick::platform {

/// How a record is shared with other nodes: with `lock`, it is read or written
/// under a byte-range lock on exactly its bytes, and a lock another node holds
/// is tried again `shareRetries` times with a short sleep between (the DOS
/// sharing retry count) before "Permission denied".
struct RecordLock {
  bool lock = false;
  int shareRetries = 5;
};

/// Record `number` (counted from 1) of a file of `size`-byte records, as far
/// as the file has it (empty past its end). Record numbers below 1 fail with
/// error 63. With a lock, read under a shared lock on the record's bytes.
/// Throws FileFailure.
std::string ReadRecord(const std::string& hostPath, long number, std::size_t size, RecordLock lock,
                       Clock& clock);

/// Writes `bytes` over record `number` of a file of `size`-byte records, in
/// place (the rest of the file is not touched, and the file must exist).
/// With a lock, under an exclusive lock on exactly those bytes.
/// Throws FileFailure.
void WriteRecordInPlace(const std::string& hostPath, long number, std::size_t size,
                        std::string_view bytes, RecordLock lock, Clock& clock);

/// Records of several shared files written in place as one set, in the
/// order they were added: every file is opened (a regular file that is
/// there) and its record locked as it is added, so a file that cannot be
/// written fails the set before any of it is written; Write then puts the
/// records in place one after the other and only then flushes each file to
/// disk. A record the file holds whole is mapped into memory when added and
/// its pages made ready for writing, so putting it in place is a copy that
/// neither waits nor calls the system; the moments in which a kill leaves
/// the set partly written are those few copies.
class RecordSet {
 public:
  RecordSet() = default;
  ~RecordSet();
  RecordSet(const RecordSet&) = delete;
  RecordSet& operator=(const RecordSet&) = delete;

  /// Opens the file and takes the record's lock as WriteRecordInPlace does;
  /// an empty record adds nothing. Throws FileFailure.
  void Add(const std::string& hostPath, long number, std::size_t size, std::string_view bytes,
           RecordLock lock, Clock& clock);
  /// Writes the records and flushes their files; the locks go with the
  /// files. Throws FileFailure.
  void Write();

 private:
  struct Record {
    UniqueFd fd;
    off_t offset = 0;
    std::string bytes;
    char* mapped = nullptr;  // the record's bytes in the file's mapping, or none
    void* mapping = nullptr;
    std::size_t mappingLength = 0;
  };
  void Unmap(Record& record);
  std::vector<Record> records_;
};

/// Rewrites a whole file where it is: truncated, written and flushed under an
/// exclusive lock on all of it, retried as a record's is. For a file the user
/// may write in a folder where no new file may be made; a reader may see it
/// half written, so a replace through a new file is the first choice.
/// Throws FileFailure.
void RewriteFileInPlace(const std::string& hostPath, std::string_view bytes, int shareRetries,
                        Clock& clock);

}  // namespace dalwick::platform

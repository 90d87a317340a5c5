// DALWICK.DAT as the manager reads, appends and rewrites it.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

#include "common/caller_flag.h"
#include "platform/base/unique_fd.h"

namespace dalwick::manager {

/// The flag file and its backup, in the current directory.
inline constexpr std::string_view kFlagFile = "DALWICK.DAT";
inline constexpr std::string_view kBackupFile = "DALWICK.BAK";
/// The door's delivery log, which the manager only shows.
inline constexpr std::string_view kLogFile = "DALWICK.LOG";

/// One record as read: five lines, or fewer when the file ends inside a record.
struct FlagRecord {
  common::CallerFlag flag;
  int lines = 0;
};

/// Reads the next record, line by line; false when no line is left.
bool ReadFlagRecord(std::istream& in, FlagRecord& record);
/// True when nothing is left to read.
bool AtEnd(std::istream& in);
/// The search's rule: the text occurs in the name without regard to case (an
/// empty text is in every name).
bool NameHolds(std::string_view name, std::string_view text);
/// The lines the record had, each ended by CR LF.
std::string FormatRecordLines(const FlagRecord& record);

/// DALWICK.DAT held under the manager's advisory lock (flock, exclusive),
/// which every append and the commit of every rewrite take, so a rewrite
/// never loses what is appended meanwhile. The lock is on the file the name
/// stands for once the lock is held: when a rewrite put a new file in place
/// while this one waited, the new file is opened and locked instead. The
/// door's reads take no lock and are never held up by it.
class FlagFileLock {
 public:
  FlagFileLock() = default;
  ~FlagFileLock() { Release(); }
  FlagFileLock(const FlagFileLock&) = delete;
  FlagFileLock& operator=(const FlagFileLock&) = delete;

  /// Opens `hostPath` with `flags` (O_CREAT makes it 0664 when missing) and
  /// waits for the lock; 0 or the host's errno.
  int Acquire(const std::string& hostPath, int flags);
  /// The locked descriptor, -1 when none is held.
  int Fd() const { return fd_.get(); }
  /// Unlocks and closes.
  void Release();

 private:
  platform::UniqueFd fd_;
};

/// DALWICK.DAT opened for appending (created when missing).
class FlagAppender {
 public:
  /// Checks that the file can be opened for appending (creating it); 0 or the host's errno.
  int Open(const std::string& hostPath);
  /// Appends the bytes in one write under the lock, to the file the name
  /// stands for then; a write that fell short is taken back so the file never
  /// ends in half a record. 0 or the host's errno.
  int Append(std::string_view bytes);

 private:
  std::string hostPath_;
};

/// 0 when the host file can be opened for writing as it stands (nothing is
/// changed), else the host's errno: a read-only or locked file is not rewritten.
int CheckWritable(const std::string& hostPath);
/// Which file a host path names now (through links); all zero when there is none.
struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& hostPath);
/// The size of a host file, or -1 when it cannot be read.
std::int64_t FileSize(const std::string& hostPath);
/// True when both host files hold the same bytes; the second is synced to disk.
bool SameContentAndSynced(const std::string& original, const std::string& copy);

}  // namespace dalwick::manager

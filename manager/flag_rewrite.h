// DALWICK.DAT rewritten with the flags chosen to stay, DALWICK.BAK kept: the
// purge's and `dalwadd remove`'s one way of changing the file.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>

#include "manager/filespec/dos_files.h"
#include "manager/flag_file.h"
#include "platform/files/atomic_file.h"

namespace dalwick::manager {

/// How a rewrite went.
enum class RewriteStatus {
  kDone,
  kNotWritable,    // DALWICK.DAT cannot be written as it stands; nothing changed
  kBackupFailed,   // DALWICK.BAK could not be made and checked; DALWICK.DAT unchanged
  kRewriteFailed,  // the new file could not be written; DALWICK.DAT unchanged
  kReplaced,       // another manager's rewrite replaced DALWICK.DAT meanwhile; it stands
};

/// One rewrite: Begin copies DALWICK.DAT to DALWICK.BAK (under the flag
/// file's lock, checked byte for byte and synced) and starts the new file
/// (a platform::AtomicFile beside DALWICK.DAT); the records are read from the backup and the kept
/// ones written with Keep; Commit, under the lock, adds the flags appended since the backup and
/// renames the new file over DALWICK.DAT. Dropped (nothing changed) unless committed.
class FlagRewrite {
 public:
  explicit FlagRewrite(DosDisk& disk);
  ~FlagRewrite();
  FlagRewrite(const FlagRewrite&) = delete;
  FlagRewrite& operator=(const FlagRewrite&) = delete;

  RewriteStatus Begin();
  /// The old file's records, from the backup.
  std::istream& Records() { return backup_; }
  /// Writes the record, as read, to the new file; false on a write failure.
  bool Keep(const FlagRecord& record);
  RewriteStatus Commit();

 private:
  /// Writes what Keep gathered; false on a failure (which sticks).
  bool Flush();
  /// Adds DALWICK.DAT from `offset` on (the flags appended since the backup).
  bool CopyTail(std::int64_t offset);

  DosDisk& disk_;
  std::string target_;
  FileIdentity before_;
  std::int64_t backupSize_ = 0;
  std::ifstream backup_;
  std::unique_ptr<platform::AtomicFile> out_;
  std::string pending_;  // kept records not yet written, in blocks
  bool failed_ = false;
};

}  // namespace dalwick::manager

// DALWICK.DAT rewritten with the flags chosen to stay, DALWICK.BAK kept: the
// purge's and `dalwadd remove`'s one way of changing the file.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>

#include "common/flag_reader.h"
#include "manager/filespec/dos_files.h"
#include "manager/flag_file.h"
#include "platform/files/atomic_file.h"

namespace dalwick::manager {

/// How a rewrite went.
enum class RewriteStatus {
  kDone,
  kNotWritable,    // DALWICK.DAT cannot be written as it stands; nothing changed
  kBackupFailed,   // DALWICK.BAK could not be made or read; DALWICK.DAT unchanged
  kRewriteFailed,  // the new file could not be written; DALWICK.DAT unchanged
  kReplaced,       // another manager's rewrite replaced DALWICK.DAT meanwhile; it stands
};

/// One rewrite. Begin, under the flag file's lock, copies DALWICK.DAT into a
/// new DALWICK.BAK that replaces the old one whole (platform::AtomicFile: a
/// kill leaves the old backup or the new one, never a part, and the copy
/// keeps DALWICK.DAT's date and time), then starts the new flag file beside
/// DALWICK.DAT. The records are read from the backup and the kept ones
/// written with Keep; Commit, under the lock, adds the flags appended since
/// the backup and renames the new file over DALWICK.DAT. So the backup is
/// whole before the flag file changes. Dropped (nothing changed) unless committed.
class FlagRewrite {
 public:
  explicit FlagRewrite(DosDisk& disk);
  ~FlagRewrite();
  FlagRewrite(const FlagRewrite&) = delete;
  FlagRewrite& operator=(const FlagRewrite&) = delete;

  RewriteStatus Begin();
  /// The old file's records, from the backup.
  common::FlagFileReader& Records() { return *records_; }
  /// Writes the record, as read, to the new file; false on a write failure.
  bool Keep(const common::FlagLines& record);
  /// Puts the new file in place; refused (kBackupFailed) when the backup
  /// could not be read to its end, which would lose the flags behind.
  RewriteStatus Commit();

 private:
  /// Copies DALWICK.DAT (open under the lock as `source`) to DALWICK.BAK whole.
  bool WriteBackup(int source);
  /// Writes what Keep gathered; false on a failure (which sticks).
  bool Flush();
  /// Adds DALWICK.DAT from `offset` on (the flags appended since the backup).
  bool CopyTail(std::int64_t offset);

  DosDisk& disk_;
  std::string target_;
  FileIdentity before_;
  std::int64_t backupSize_ = 0;
  std::ifstream backup_;
  std::optional<common::FlagFileReader> records_;
  std::unique_ptr<platform::AtomicFile> out_;
  std::string pending_;  // kept records not yet written, in blocks
  bool failed_ = false;
};

}  // namespace dalwick::manager

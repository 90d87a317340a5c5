// DALWICK.DAT rewritten with the flags chosen to stay, DALWICK.BAK kept.
#include "manager/flag_rewrite.h"

#include <fcntl.h>

#include "manager/filespec/file_copy.h"

namespace dalwick::manager {

FlagRewrite::FlagRewrite(DosDisk& disk) : disk_(disk), target_(disk.HostPath(kFlagFile)) {}

FlagRewrite::~FlagRewrite() = default;

RewriteStatus FlagRewrite::Begin() {
  if (CheckWritable(target_) != 0) return RewriteStatus::kNotWritable;
  {
    // Under the lock, so no append falls half into the copy.
    FlagFileLock lock;
    if (lock.Acquire(target_, O_RDONLY) != 0) return RewriteStatus::kBackupFailed;
    before_ = IdentityOf(target_);
    if (FileExists(disk_, kBackupFile)) DeleteFile(disk_, kBackupFile);
    // One named file: no wildcard search, and the copy keeps DALWICK.DAT's date and time.
    if (CopyOneFile(disk_, kFlagFile, kBackupFile) != 0) return RewriteStatus::kBackupFailed;
    const std::string backup = disk_.HostPath(kBackupFile);
    backupSize_ = FileSize(backup);
    if (backupSize_ < 0 || !SameContentAndSynced(target_, backup)) {
      return RewriteStatus::kBackupFailed;
    }
  }
  backup_.open(disk_.HostPath(kBackupFile), std::ios::binary);
  if (!backup_.is_open()) return RewriteStatus::kBackupFailed;
  out_ = std::make_unique<ReplacingFile>(target_);
  if (out_->Open() != 0) return RewriteStatus::kRewriteFailed;
  return RewriteStatus::kDone;
}

bool FlagRewrite::Keep(const FlagRecord& record) {
  if (error_ == 0) error_ = out_->Write(FormatRecordLines(record));
  return error_ == 0;
}

RewriteStatus FlagRewrite::Commit() {
  if (error_ != 0) return RewriteStatus::kRewriteFailed;
  // The commit holds the lock: no append goes to the old file between the
  // copy of what was appended meanwhile and the rename.
  FlagFileLock lock;
  if (lock.Acquire(target_, O_RDONLY) != 0) return RewriteStatus::kRewriteFailed;
  if (!(IdentityOf(target_) == before_)) return RewriteStatus::kReplaced;
  // Flags another manager appended meanwhile stay in the file.
  if (out_->WriteTailOf(target_, backupSize_) != 0) return RewriteStatus::kRewriteFailed;
  if (out_->Commit() != 0) return RewriteStatus::kRewriteFailed;
  return RewriteStatus::kDone;
}

}  // namespace dalwick::manager

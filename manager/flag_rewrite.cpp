// DALWICK.DAT rewritten with the flags chosen to stay, DALWICK.BAK kept.
#include "manager/flag_rewrite.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/unique_fd.h"
#include "platform/files/file_names.h"

namespace dalwick::manager {
namespace {

// The new file is written in blocks of this size, not a write per record.
constexpr size_t kBlock = 1 << 16;

}  // namespace

FlagRewrite::FlagRewrite(DosDisk& disk)
    : disk_(disk), target_(disk.HostPath(common::kFlagFileName)) {}

FlagRewrite::~FlagRewrite() = default;

bool FlagRewrite::WriteBackup(int source) {
  struct stat st {};
  if (fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  try {
    platform::AtomicFile backup(disk_.HostPath(common::kFlagBackupName));
    std::vector<char> block(kBlock);
    std::int64_t copied = 0;
    for (;;) {
      const ssize_t n = pread(source, block.data(), block.size(), static_cast<off_t>(copied));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      backup.Write(std::string_view(block.data(), static_cast<std::size_t>(n)));
      copied += n;
    }
    backup.Commit();
    backupSize_ = copied;
    // The backup carries DALWICK.DAT's date and time, as a DOS copy does.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    utimensat(AT_FDCWD, backup.target().c_str(), times, 0);
  } catch (const platform::FileFailure&) {
    return false;
  }
  return true;
}

RewriteStatus FlagRewrite::Begin() {
  if (CheckWritable(target_) != 0) return RewriteStatus::kNotWritable;
  {
    // Under the lock, so no append falls half into the copy.
    FlagFileLock lock;
    if (lock.Acquire(target_, O_RDONLY) != 0) return RewriteStatus::kBackupFailed;
    before_ = IdentityOf(target_);
    if (!WriteBackup(lock.Fd())) return RewriteStatus::kBackupFailed;
  }
  backup_.open(disk_.HostPath(common::kFlagBackupName), std::ios::binary);
  if (!backup_.is_open()) return RewriteStatus::kBackupFailed;
  records_.emplace(backup_);
  try {
    // A DALWICK.DAT that is a link (nodes sharing one file) stays a link: the
    // file it names is replaced, and keeps its mode, owner and group.
    out_ = std::make_unique<platform::AtomicFile>(target_);
  } catch (const platform::FileFailure&) {
    return RewriteStatus::kRewriteFailed;
  }
  return RewriteStatus::kDone;
}

bool FlagRewrite::Flush() {
  if (failed_ || out_ == nullptr) return false;
  try {
    out_->Write(pending_);
    pending_.clear();
  } catch (const platform::FileFailure&) {
    failed_ = true;
  }
  return !failed_;
}

bool FlagRewrite::Keep(const common::FlagLines& record) {
  if (failed_) return false;
  pending_ += record.Text();
  return pending_.size() < kBlock || Flush();
}

bool FlagRewrite::CopyTail(std::int64_t offset) {
  const platform::UniqueFd in(open(target_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return false;
  std::vector<char> block(kBlock);
  for (;;) {
    const ssize_t n = pread(in.get(), block.data(), block.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    pending_.append(block.data(), static_cast<size_t>(n));
    offset += n;
    if (!Flush()) return false;
  }
}

RewriteStatus FlagRewrite::Commit() {
  if (failed_ || out_ == nullptr) return RewriteStatus::kRewriteFailed;
  if (records_ && records_->ReadError() != 0) return RewriteStatus::kBackupFailed;
  // The commit holds the lock: no append goes to the old file between the
  // copy of what was appended meanwhile and the rename.
  FlagFileLock lock;
  if (lock.Acquire(target_, O_RDONLY) != 0) return RewriteStatus::kRewriteFailed;
  if (!(IdentityOf(target_) == before_)) return RewriteStatus::kReplaced;
  // Flags another manager appended meanwhile stay in the file.
  if (!Flush() || !CopyTail(backupSize_)) return RewriteStatus::kRewriteFailed;
  try {
    out_->Commit();
  } catch (const platform::FileFailure&) {
    return RewriteStatus::kRewriteFailed;
  }
  return RewriteStatus::kDone;
}

}  // namespace dalwick::manager

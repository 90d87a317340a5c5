// Going through the caller flags to keep or eliminate each, with DALWICK.BAK kept.
#include "manager/purge.h"

#include <fstream>

#include "manager/fade.h"
#include "manager/filespec/file_copy.h"
#include "manager/flag_file.h"
#include "manager/record_display.h"
#include "manager/review_search.h"

namespace dalwick::manager {

using enum Colour;
namespace {

// DALWICK.BAK as a complete copy of DALWICK.DAT, checked byte for byte and on disk.
bool MakeBackup(ManagerParts& parts, std::int64_t& size) {
  if (FileExists(parts.disk, kBackupFile)) DeleteFile(parts.disk, kBackupFile);
  // One named file: no wildcard search, and the copy keeps DALWICK.DAT's date and time.
  if (CopyOneFile(parts.disk, kFlagFile, kBackupFile) != 0) return false;
  const std::string data = parts.disk.HostPath(kFlagFile);
  const std::string backup = parts.disk.HostPath(kBackupFile);
  size = FileSize(backup);
  return size >= 0 && SameContentAndSynced(data, backup);
}

}  // namespace

void PurgeFlags(ManagerParts& parts) {
  FadeScreen(parts.video, kAllBlack);
  {
    std::ifstream probe;
    if (!OpenFlagFileForReading(parts, probe)) return;
  }
  const std::string target = parts.disk.HostPath(kFlagFile);
  if (CheckWritable(target) != 0) {
    ShowNotice(parts, kRewriteFailedText);
    return;
  }
  const FileIdentity before = IdentityOf(target);
  std::int64_t backupSize = 0;
  if (!MakeBackup(parts, backupSize)) {
    ShowNotice(parts, kBackupFailedText);
    return;
  }
  std::ifstream in(parts.disk.HostPath(kBackupFile), std::ios::binary);
  ReplacingFile out(target);
  if (!in.is_open()) {
    ShowNotice(parts, kBackupFailedText);
    return;
  }
  if (out.Open() != 0) {
    ShowNotice(parts, kRewriteFailedText);
    return;
  }
  int error = 0;
  FlagRecord record;
  while (ReadFlagRecord(in, record)) {
    ShowRecord(parts, record.flag, 2);
    const std::string answer =
        AskAtPrompt(parts, "Press Enter To Save This Record, <X> To Eliminate! <E/X/>: ", 10, 60);
    if (UpperCase(answer) != "X") error = out.Write(FormatRecordLines(record));
    if (error != 0 || AtEnd(in)) break;
    ClearRecordArea(parts);
  }
  // Another manager's purge put a new file in place meanwhile: its result stands.
  if (error == 0 && !(IdentityOf(target) == before)) {
    ShowNotice(parts, kReplacedText);
    return;
  }
  // Flags another manager appended while this one purged stay in the file.
  if (error == 0) error = out.WriteTailOf(target, backupSize);
  if (error == 0) error = out.Commit();
  if (error != 0) {
    ShowNotice(parts, kRewriteFailedText);
    return;
  }
  EndOfFileNotice(parts);
}

}  // namespace dalwick::manager

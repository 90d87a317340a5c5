// Going through the caller flags to keep or eliminate each, with DALWICK.BAK kept.
#include "manager/purge.h"

#include <fstream>
#include <optional>

#include "manager/fade.h"
#include "manager/flag_rewrite.h"
#include "manager/record_display.h"
#include "manager/review_search.h"

namespace dalwick::manager {
namespace {

// The notice of a rewrite that did not go through.
void ShowFailure(ManagerParts& parts, RewriteStatus status) {
  switch (status) {
    case RewriteStatus::kDone:
      return;
    case RewriteStatus::kBackupFailed:
      ShowNotice(parts, kBackupFailedText);
      return;
    case RewriteStatus::kNotWritable:
    case RewriteStatus::kRewriteFailed:
      ShowNotice(parts, kRewriteFailedText);
      return;
    case RewriteStatus::kReplaced:
      ShowNotice(parts, kReplacedText);
      return;
  }
}

}  // namespace

// The flag file is checked before the rewrite begins, so a missing or empty one ends the purge
// before a backup is made.
void PurgeFlags(ManagerParts& parts) {
  FadeScreen(parts.video, kAllBlack);
  {
    // The probe serves this check alone and closes with the block, before the rewrite reads the
    // records for itself.
    std::ifstream probe;
    if (!OpenFlagFileForReading(parts, probe)) return;
  }
  FlagRewrite rewrite(parts.disk);
  if (const RewriteStatus status = rewrite.Begin(); status != RewriteStatus::kDone) {
    ShowFailure(parts, status);
    return;
  }
  common::FlagFileReader& in = rewrite.Records();
  while (const std::optional<common::FlagLines> record = in.Next()) {
    ShowRecord(parts, record->Flag(), 2);
    const std::string answer =
        AskAtPrompt(parts, "Press Enter To Save This Record, <X> To Eliminate! <E/X/>: ", 10, 60);
    // The upper-cased answer must equal "X" to skip Keep, so "xx" still keeps the flag. When Keep
    // fails, the questions end and the status from Commit decides what is shown.
    if (UpperCase(answer) != "X" && !rewrite.Keep(*record)) break;
    // Leaving before the clear keeps the last flag on the screen until the next fade.
    if (in.AtEnd()) break;
    ClearRecordArea(parts);
  }
  if (const RewriteStatus status = rewrite.Commit(); status != RewriteStatus::kDone) {
    ShowFailure(parts, status);
    return;
  }
  EndOfFileNotice(parts);
}

}  // namespace dalwick::manager

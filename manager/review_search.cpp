// Showing the caller flags one by one, all of them or those whose name holds a text.
#include "manager/review_search.h"

#include <fstream>

#include "manager/fade.h"
#include "manager/flag_file.h"
#include "manager/record_display.h"
#include "manager/window.h"

namespace dalwick::manager {

using enum Colour;

bool OpenFlagFileForReading(ManagerParts& parts, std::ifstream& in) {
  // On Linux a stream can open a folder without an error, so a successful open does not prove that
  // there is a file; FileExists is asked as well.
  in.open(parts.disk.HostPath(kFlagFile), std::ios::binary);
  if (!in.is_open() || !FileExists(parts.disk, kFlagFile)) {
    ShowNotice(parts, kFlagFileMissingText);
    return false;
  }
  // Review and search go on reading from this same stream, so the check must leave its first
  // record unread.
  if (AtEnd(in)) {
    ShowNotice(parts, kFlagFileEmptyText);
    return false;
  }
  return true;
}

void ReviewFlags(ManagerParts& parts) {
  std::ifstream in;
  if (!OpenFlagFileForReading(parts, in)) return;
  FlagRecord record;
  while (ReadFlagRecord(in, record)) {
    ShowRecord(parts, record.flag, 2);
    const std::string answer =
        AskAtPrompt(parts, "Press Enter For Next Record Or <Q> To Quit!: ", 10, 48);
    if (UpperCase(answer) == "Q") {
      FadeScreen(parts.video, kAllBlack);
      return;
    }
    // Tested after the answer, so the last flag leads to the notice and not to a cleared area.
    if (AtEnd(in)) break;
    ClearRecordArea(parts);
  }
  EndOfFileNotice(parts);
}

void SearchFlags(ManagerParts& parts) {
  DrawWindow(parts.video, {.interior = {.top = 2, .left = 4, .bottom = 2, .right = 32},
                           .title = " Enter Name To Search For ",
                           .border = kLightBlue,
                           .titleColour = kLightRed});
  parts.console.Color(kWhite, kBlack);
  parts.console.Locate(2, 6);
  // Asked before the file is opened, so a missing file is reported after the entry.
  const std::string wanted = parts.console.ReadItem();
  std::ifstream in;
  if (!OpenFlagFileForReading(parts, in)) return;
  FlagRecord record;
  while (ReadFlagRecord(in, record)) {
    // An empty text is held by every name, so plain Enter goes through all flags.
    if (!NameHolds(record.flag.callerName, wanted)) {
      // A last flag that does not match ends in the fade alone; a matching one that is turned down
      // gets the notice below.
      if (AtEnd(in)) break;
      continue;
    }
    // Two rows lower than in the review, because the entry window still covers rows 1 to 3 at the
    // first match.
    ShowRecord(parts, record.flag, 4);
    const std::string answer =
        AskAtPrompt(parts, "Is This The One You Are Looking For? <Y/N>: ", 11, 48);
    if (UpperCase(answer) == "Y") break;
    if (AtEnd(in)) {
      EndOfFileNotice(parts);
      return;
    }
    ClearRecordArea(parts);
  }
  FadeScreen(parts.video, kAllBlack);
}

}  // namespace dalwick::manager

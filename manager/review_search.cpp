// Showing the caller flags one by one, all of them or those whose name holds a text.
#include "manager/review_search.h"

#include <fstream>

#include "manager/fade.h"
#include "manager/flag_file.h"
#include "manager/record_display.h"
#include "manager/windman.h"

namespace dalwick::manager {

bool OpenFlagFileForReading(ManagerParts& parts, std::ifstream& in) {
  in.open(parts.disk.HostPath(kFlagFile), std::ios::binary);
  if (!in.is_open() || FileExists(parts.disk, kFlagFile) == 0) {
    ShowNotice(parts, kFlagFileMissingText);
    return false;
  }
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
      FadeScreen(parts.video, 0);
      return;
    }
    if (AtEnd(in)) break;
    ClearRecordArea(parts);
  }
  EndOfFileNotice(parts);
}

void SearchFlags(ManagerParts& parts) {
  DrawWindow(parts.video, 2, 4, 2, 32, 2, 9, 0, 0, 0, 12, " Enter Name To Search For ", 0, 1);
  parts.console.Color(15, 0);
  parts.console.Locate(2, 6);
  const std::string wanted = UpperCase(parts.console.ReadItem());
  std::ifstream in;
  if (!OpenFlagFileForReading(parts, in)) return;
  FlagRecord record;
  while (ReadFlagRecord(in, record)) {
    if (UpperCase(record.flag.callerName).find(wanted) == std::string::npos) {
      if (AtEnd(in)) break;
      continue;
    }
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
  FadeScreen(parts.video, 0);
}

}  // namespace dalwick::manager

// Showing the caller flags one by one, all of them or those whose name holds a text.
#include "manager/review_search.h"

#include <fstream>
#include <optional>

#include "common/caller_name.h"
#include "common/flag_reader.h"
#include "manager/fade.h"
#include "manager/record_display.h"
#include "manager/window.h"

namespace dalwick::manager {

using enum Color;

bool OpenFlagFileForReading(ManagerParts& parts, std::ifstream& in) {
  in.open(parts.disk.HostPath(common::kFlagFileName), std::ios::binary);
  if (!in.is_open() || !FileExists(parts.disk, common::kFlagFileName)) {
    ShowNotice(parts, kFlagFileMissingText);
    return false;
  }
  if (in.peek() == std::char_traits<char>::eof()) {
    ShowNotice(parts, kFlagFileEmptyText);
    return false;
  }
  return true;
}

void ReviewFlags(ManagerParts& parts) {
  std::ifstream file;
  if (!OpenFlagFileForReading(parts, file)) return;
  common::FlagFileReader in(file);
  while (const std::optional<common::FlagLines> record = in.Next()) {
    ShowRecord(parts, record->Flag(), 2);
    const std::string answer =
        AskAtPrompt(parts, "Press Enter For Next Record Or <Q> To Quit!: ", 10, 48);
    if (UpperCase(answer) == "Q") {
      FadeScreen(parts.video, kAllBlack);
      return;
    }
    if (in.AtEnd()) break;
    ClearRecordArea(parts);
  }
  EndOfFileNotice(parts);
}

void SearchFlags(ManagerParts& parts) {
  DrawWindow(parts.video, {.interior = {.top = 2, .left = 4, .bottom = 2, .right = 32},
                           .title = " Enter Name To Search For ",
                           .border = kLightBlue,
                           .titleColour = kLightRed});
  parts.console.Color(kBrightWhite, kBlack);
  parts.console.Locate(2, 6);
  const std::string wanted = parts.console.ReadItem();
  std::ifstream file;
  if (!OpenFlagFileForReading(parts, file)) return;
  common::FlagFileReader in(file);
  const common::NameSearch search(wanted);
  while (const std::optional<common::FlagLines> record = in.Next()) {
    if (!search.Matches(record->CallerName())) continue;
    ShowRecord(parts, record->Flag(), 4);
    const std::string answer =
        AskAtPrompt(parts, "Is This The One You Are Looking For? <Y/N>: ", 11, 48);
    if (UpperCase(answer) == "Y") break;
    if (in.AtEnd()) {
      EndOfFileNotice(parts);
      return;
    }
    ClearRecordArea(parts);
  }
  FadeScreen(parts.video, kAllBlack);
}

}  // namespace dalwick::manager

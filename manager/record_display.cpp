// The caller flag display that purge, review and search share, and their notices.
#include "manager/record_display.h"

#include "manager/clrarea.h"
#include "manager/fade.h"
#include "manager/typeprin.h"

namespace dalwick::manager {

void ShowRecord(ManagerParts& parts, const common::CallerFlag& flag, int baseRow) {
  ManagerConsole& console = parts.console;
  const std::string rule(78, '-');
  console.Locate(baseRow, 2);
  console.Color(15, 0);
  console.Print("Caller Flag Found!");
  console.Locate(baseRow + 1, 1);
  console.Print(rule);
  TypePrint(parts.video, flag.callerName, baseRow + 2, 2, 5, 15, 14, 0);
  TypePrint(parts.video, flag.createdLine, baseRow + 3, 2, 5, 15, 13, 0);
  TypePrint(parts.video, flag.filePath, baseRow + 4, 2, 5, 15, 11, 0);
  TypePrint(parts.video, flag.comments, baseRow + 5, 2, 5, 15, 12, 0);
  console.Locate(baseRow + 6, 1);
  console.Color(15, 0);
  console.Print(rule);
}

std::string AskAtPrompt(ManagerParts& parts, std::string_view prompt, int row, int inputColumn) {
  TypePrint(parts.video, prompt, row, 2, 10, 12, 15, 0);
  parts.console.Locate(row, inputColumn);
  return parts.console.ReadItem();
}

void ClearRecordArea(ManagerParts& parts) {
  ClearArea(parts.video, 1, 1, 11, 78, 0, 0);
}

void EndOfFileNotice(ManagerParts& parts) {
  FadeScreen(parts.video, 0);
  parts.console.Locate(10, 15);
  parts.console.Color(15, 0);
  parts.console.Print("Last Caller Record Found!");
  parts.console.WaitSeconds(1);
}

void ShowNotice(ManagerParts& parts, std::string_view text) {
  FadeScreen(parts.video, 0);
  const int col = text.size() >= 80 ? 1 : static_cast<int>((80 - text.size()) / 2) + 1;
  parts.console.Locate(12, col);
  parts.console.Color(12, 0);
  parts.console.Print(text);
  parts.console.WaitSeconds(2);
  FadeScreen(parts.video, 0);
}

}  // namespace dalwick::manager

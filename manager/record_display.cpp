// The caller flag display that purge, review and search share, and their notices.
#include "manager/record_display.h"

#include "manager/dissolve.h"
#include "manager/fade.h"
#include "manager/typewriter.h"

namespace dalwick::manager {

using enum Color;

// The layout hangs on baseRow: with 2, the heading is at row 2, the rules at 3 and 8 and the four
// fields at 4 to 7. The caller places its prompt below.
void ShowRecord(ManagerParts& parts, const common::CallerFlag& flag, int baseRow) {
  ManagerConsole& console = parts.console;
  const std::string rule(78, '-');
  console.Locate(baseRow, 2);
  console.Color(kBrightWhite, kBlack);
  console.Print("Caller Flag Found!");
  console.Locate(baseRow + 1, 1);
  console.Print(rule);
  // The entries refer to the strings of flag without copying them, so the table must not outlive
  // this call.
  const struct {
    const std::string& text;
    Color final;
  } lines[] = {{flag.callerName, kYellow},
               {flag.createdLine, kLightMagenta},
               {flag.filePath, kLightCyan},
               {flag.comments, kLightRed}};
  int row = baseRow + 2;
  for (const auto& line : lines) {
    TypePrint(parts.video, line.text, {.row = row++, .col = 2},
              {.delay = 5, .typing = {kBrightWhite}, .final = {line.final}});
  }
  console.Locate(baseRow + 6, 1);
  console.Color(kBrightWhite, kBlack);
  console.Print(rule);
}

// The input column is not derived from the prompt, so a changed prompt text needs its column
// changed too.
std::string AskAtPrompt(ManagerParts& parts, std::string_view prompt, int row, int inputColumn) {
  TypePrint(parts.video, prompt, {.row = row, .col = 2},
            {.delay = 10, .typing = {kLightRed}, .final = {kBrightWhite}});
  parts.console.Locate(row, inputColumn);
  return parts.console.ReadItem();
}

// Row 11 is included because the search display, two rows lower than the others, has its prompt
// there.
void ClearRecordArea(ManagerParts& parts) {
  ClearArea(parts.video, {.top = 1, .left = 1, .bottom = 11, .right = 78}, kAllBlack);
}

void EndOfFileNotice(ManagerParts& parts) {
  FadeScreen(parts.video, kAllBlack);
  parts.console.Locate(10, 15);
  parts.console.Color(kBrightWhite, kBlack);
  parts.console.Print("Last Caller Record Found!");
  parts.video.Hold(std::chrono::seconds(1));
}

void ShowNotice(ManagerParts& parts, std::string_view text) {
  FadeScreen(parts.video, kAllBlack);
  // A text of 56 characters starts at column 13. The test for 80 comes first because the unsigned
  // subtraction would wrap around for a longer text.
  const int col = text.size() >= 80 ? 1 : static_cast<int>((80 - text.size()) / 2) + 1;
  parts.console.Locate(12, col);
  parts.console.Color(kLightRed, kBlack);
  parts.console.Print(text);
  parts.video.Hold(std::chrono::seconds(2));
  FadeScreen(parts.video, kAllBlack);
}

}  // namespace dalwick::manager

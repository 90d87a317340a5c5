// The delivery log DALWICK.LOG shown page by page from the menu.
#include "manager/log_view.h"

#include <fstream>
#include <string>

#include "common/delivery_log.h"
#include "common/text.h"
#include "manager/fade.h"
#include "manager/record_display.h"

namespace dalwick::manager {

using enum Color;

void ShowDeliveryLog(ManagerParts& parts) {
  ManagerConsole& console = parts.console;
  std::ifstream in(parts.disk.HostPath(common::kDeliveryLogName), std::ios::binary);
  std::string line;
  if (!in.is_open() || !common::ReadTextLine(in, line)) {
    ShowNotice(parts, kNoDeliveriesText);
    return;
  }
  const std::string rule(78, '-');
  bool more = true;
  while (more) {
    console.Color(kBrightWhite, kBlack);
    console.ClearScreen();
    console.Locate(1, 2);
    console.Print("Deliveries In DALWICK.LOG");
    console.Locate(2, 1);
    console.Print(rule);
    console.Color(kLightGreen, kBlack);
    for (int row = 3; row < 3 + kLogPageLines && more; ++row) {
      console.Locate(row, 2);
      console.Print(line.substr(0, 78));
      more = common::ReadTextLine(in, line);
    }
    console.Color(kBrightWhite, kBlack);
    console.Locate(3 + kLogPageLines, 1);
    console.Print(rule);
    const std::string_view prompt =
        more ? "Press Enter For More Or <Q> To Quit!: " : "Last Delivery Shown! Press Enter: ";
    const std::string answer = AskAtPrompt(parts, prompt, 24, 2 + static_cast<int>(prompt.size()));
    if (UpperCase(answer) == "Q") break;
  }
  FadeScreen(parts.video, kAllBlack);
}

}  // namespace dalwick::manager

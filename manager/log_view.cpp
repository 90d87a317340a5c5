// The delivery logs shown page by page from the menu, a long line wrapped
// onto the rows below it.
#include "manager/log_view.h"

#include <string>

#include "common/text.h"
#include "manager/delivery_logs.h"
#include "manager/fade.h"
#include "manager/record_display.h"

namespace dalwick::manager {

using enum Color;

namespace {

// The logs' lines as rows of the page: a line longer than a row goes on in
// the next one, so a delivery's date and time are never cut off.
class LogRows {
 public:
  explicit LogRows(DeliveryLogReader& reader) : reader_(reader) {}
  bool Next(std::string& row) {
    if (!pending_) {
      if (!reader_.Next(line_)) return false;
      at_ = 0;
      pending_ = true;
    }
    row = line_.substr(at_, kLogColumns);
    at_ += kLogColumns;
    if (at_ >= line_.size()) pending_ = false;
    return true;
  }

 private:
  DeliveryLogReader& reader_;
  std::string line_;
  std::size_t at_ = 0;
  bool pending_ = false;
};

}  // namespace

void ShowDeliveryLog(ManagerParts& parts) {
  ManagerConsole& console = parts.console;
  DeliveryLogReader reader(DeliveryLogFiles(parts.disk));
  LogRows rows(reader);
  std::string row;
  if (!rows.Next(row)) {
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
    for (int at = 3; at < 3 + kLogPageLines && more; ++at) {
      console.Locate(at, 2);
      console.Print(row);
      more = rows.Next(row);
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

// The manager's title screen and main menu, the loop every operation returns to.
#include "manager/menu.h"

#include "manager/add_flag.h"
#include "manager/fade.h"
#include "manager/log_view.h"
#include "manager/purge.h"
#include "manager/review_search.h"
#include "manager/typewriter.h"
#include "manager/window.h"
#include "platform/screen/big_text.h"

namespace dalwick::manager {

using enum Color;

void ShowTitle(ManagerParts& parts) {
  ManagerConsole& console = parts.console;
  console.ClearScreen();
  platform::BigText(parts.video.screen, "Dalwick",
                    {.row = 8, .col = 13, .attr = Colours{kLightRed}.Attribute(), .fill = "\xDB"});
  TypePrint(parts.video, "Add A Caller Flag And Send Them A Special File!", {.row = 16, .col = 17},
            {.delay = 30, .typing = {kLightBlue}, .final = {kBrightWhite}});
  console.Locate(20, 25);
  console.Color(kLightMagenta, kBlack);
  console.PrintOn("Press Any Key To Continue! ");
  // The line read is thrown away: Enter ends the pause, and Ctrl-C leaves the program by way of
  // ProgramExit.
  console.ReadWholeLine();
  FadeScreen(parts.video, kAllBlack);
}

// The window is drawn anew on each round, because the fade before an operation has already wiped
// it.
void ManagerMenu(ManagerParts& parts) {
  ManagerConsole& console = parts.console;
  for (;;) {
    // The frame lies one cell outside the interior, on rows 5 and 19 and columns 14 and 66.
    DrawWindow(parts.video, {.interior = {.top = 6, .left = 15, .bottom = 18, .right = 65},
                             .title = " Dalwick Caller Flag Data Manager, Main Menu ",
                             .border = kLightRed,
                             .background = kBlue,
                             .titleColour = kBrightWhite,
                             .shadow = {.kind = ShadowKind::kShadeLeft, .shade = {kLightRed}},
                             .explode = true,
                             .explodeDelay = 1});
    console.Color(kBrightWhite, kBlue);
    const char* items[] = {
        "< A >  Add A Caller Flag To Send File To.", "< P >  Purge Old Caller Flags.",
        "< R >  Review Caller Flags Already Set.",   "< S >  Search For A Particular Caller Flag.",
        "< L >  Look At The Delivery Log.",          "< Q >  Press The Enter Key To Quit."};
    // Six items on every other row take rows 7 to 17 of an interior that ends at row 18, so
    // another item needs a taller window.
    int row = 7;
    for (const char* item : items) {
      console.Locate(row, 17);
      console.Print(item);
      row += 2;
    }
    // The entry shares row 17 with the last item, whose 35 characters end in column 51. Row and
    // column must follow if the items change.
    console.Locate(17, 53);
    console.Color(kLightRed, kBlue);
    // Blanks and case do not matter, but the whole entry is compared: " a " adds a flag, while
    // "AB" or an empty line leaves the menu.
    const std::string choice = UpperCase(console.ReadItem());
    // Fading before the choice is looked at gives each operation a black screen to start on.
    FadeScreen(parts.video, kAllBlack);
    if (choice == "A") {
      AddFlag(parts);
    } else if (choice == "P") {
      PurgeFlags(parts);
    } else if (choice == "R") {
      ReviewFlags(parts);
    } else if (choice == "S") {
      SearchFlags(parts);
    } else if (choice == "L") {
      ShowDeliveryLog(parts);
    } else {
      FadeScreen(parts.video, kAllBlack);
      return;
    }
  }
}

// A ProgramExit thrown in either step passes through here to the caller, while a plain return
// means the sysop quit from the menu.
void RunManager(ManagerParts& parts) {
  ShowTitle(parts);
  ManagerMenu(parts);
}

}  // namespace dalwick::manager

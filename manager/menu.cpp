// The manager's title screen and main menu, the loop every operation returns to.
#include "manager/menu.h"

#include "manager/add_flag.h"
#include "manager/bigtext.h"
#include "manager/fade.h"
#include "manager/purge.h"
#include "manager/review_search.h"
#include "manager/typeprin.h"
#include "manager/windman.h"

namespace dalwick::manager {

void ShowTitle(ManagerParts& parts) {
  ManagerConsole& console = parts.console;
  console.ClearScreen();
  BigText(parts.video, "Dalwick", "\xDB", 8, 13, 12);
  TypePrint(parts.video, "Add A Caller Flag And Send Them A Special File!", 16, 17, 30, 9, 15, 1);
  console.Locate(20, 25);
  console.Color(13, 0);
  console.PrintOn("Press Any Key To Continue! ");
  console.ReadWholeLine();
  FadeScreen(parts.video, 0);
}

void ManagerMenu(ManagerParts& parts) {
  ManagerConsole& console = parts.console;
  for (;;) {
    DrawWindow(parts.video, 6, 15, 16, 65, 2, 12, 1, 1, 12, 15,
               " Dalwick Caller Flag Data Manager, Main Menu ", 0, 1);
    console.Color(15, 1);
    const char* items[] = {
        "< A >  Add A Caller Flag To Send File To.", "< P >  Purge Old Caller Flags.",
        "< R >  Review Caller Flags Already Set.", "< S >  Search For A Particular Caller Flag.",
        "< Q >  Press The Enter Key To Quit."};
    int row = 7;
    for (const char* item : items) {
      console.Locate(row, 17);
      console.Print(item);
      row += 2;
    }
    console.Locate(15, 53);
    console.Color(12, 1);
    const std::string choice = UpperCase(console.ReadItem());
    FadeScreen(parts.video, 0);
    if (choice == "A") {
      AddFlag(parts);
    } else if (choice == "P") {
      PurgeFlags(parts);
    } else if (choice == "R") {
      ReviewFlags(parts);
    } else if (choice == "S") {
      SearchFlags(parts);
    } else {
      FadeScreen(parts.video, 0);
      return;
    }
  }
}

void RunManager(ManagerParts& parts) {
  ShowTitle(parts);
  ManagerMenu(parts);
}

}  // namespace dalwick::manager

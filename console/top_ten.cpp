// ShowTopTen: the door's bulletin, offered and shown one page long.
#include "console/top_ten.h"

#include <fstream>
#include <string>

#include "common/text.h"
#include "console/display.h"
#include "console/file_display.h"
#include "console/input_field.h"
#include "platform/files/file_names.h"

namespace dalwick::console {

void ShowTopTen(Console& console, const platform::FileNames& files, std::string_view answer) {
  ClearScreen(console, 0);
  if (common::UpperCase(answer) == "Y") {
    const std::string reply =
        InputField(console, {.maxLen = 1, .autoEnter = true},
                   {.text = "                Would you like to see the Top Ten List? [Y/n] > ",
                    .colors = {.fg = Color::kLightCyan}});
    if (reply == "N" || reply == "n") return;
  }
  const std::string host = files.HostPath(console.session.doorName + ".BUL");
  // Only a regular file: a FIFO or a device in its place would never end.
  std::ifstream in;
  try {
    in = platform::OpenRegularStream(host);
  } catch (const platform::FileFailure&) {
  }
  if (!in.is_open()) {
    NewLines(console, 1);
    DisplayAt(console, "Sorry, couldn't find the Top Ten List!", {.fg = Color::kLightRed},
              {.center = true, .newLine = true});
    PressEnter(console);
    return;
  }
  // One page: the list's heading and its entries fit above the prompt row.
  std::string line;
  for (int shown = 0; shown < kLinesPerPage && common::ReadTextLine(in, line); ++shown) {
    DisplayAt(console, line, {}, {.newLine = true});
  }
  PressEnter(console);
}

}  // namespace dalwick::console

// The door's main flow: start-up, greeting and banner, the flag search, the
// caller's answer and the way out.
#include "door/door_flow.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>

#include "common/text.h"
#include "console/clear_to_eol.h"
#include "console/delay.h"
#include "console/display.h"
#include "console/error_handler.h"
#include "console/input_field.h"
#include "door/banner.h"
#include "door/flag_search.h"
#include "platform/files/file_names.h"
#include "session/session_end.h"
#include "session/startup.h"

namespace dalwick::door {

using console::Color;

namespace {

// The screen is built top down: the greeting is pinned to row 1, and what follows gives no row, so
// it lands wherever the previous newline left the cursor. PressEnter holds the finished page until
// the caller responds, because the ClearScreen after it wipes everything.
void Welcome(session::SessionContext& ctx) {
  console::Console& console = ctx.console;
  const record::CallerSession& s = ctx.record();
  console::ClearScreen(console, 0);
  console::NewLines(console, 1);
  // At hour 18 with the first name "John" this shows "Good Evening, John!  Welcome To.....".
  console::DisplayAt(console, GreetingText(console.clock.Now().hour, s.firstName), {},
                     {.row = 1, .col = 1, .newLine = true});
  console::NewLines(console, 1);
  for (const std::string& line : BannerLines()) {
    console::DisplayAt(console, line, {.fg = Color::kLightRed}, {.center = true, .newLine = true});
  }
  console::NewLines(console, 1);
  console::DisplayAt(console, s.bbsName + "'s Private File Delivery System!", {},
                     {.center = true, .newLine = true});
  console::PressEnter(console);
  console::ClearScreen(console, 0);
}

// DALWICK.DAT, open for the search; a missing file is a run-time error, so
// the sysop learns of a door started in the wrong folder.
void OpenFlagFile(session::SessionContext& ctx, const std::string& path, std::ifstream& file) {
  console::Trap(
      ctx.console, console::ErrorLocation::kNone,
      [&] {
        // A pipe or a device in its place would hold the open for ever.
        file = platform::OpenRegularStream(path);
      },
      "reading " + platform::PathInFolder(path));
  ctx.shareRetries = 5;
}

// The caller's flag in DALWICK.DAT, if there is one. The file is closed
// again before the caller is asked anything.
std::optional<common::CallerFlag> SearchFlagFile(session::SessionContext& ctx) {
  const record::CallerSession& s = ctx.record();
  const std::string path = ctx.files.HostPath(common::kFlagFileName);
  std::ifstream file;
  OpenFlagFile(ctx, path, file);
  common::FlagFileReader reader(file);
  // The read gets its own Trap, apart from the one around the open, so a failure partway through
  // the file is also reported with the file's path. The caller is looked up by both first name and
  // user name.
  std::optional<FoundFlag> found = console::Trap(
      ctx.console, console::ErrorLocation::kNone,
      [&] { return FindCallerFlag(reader, s.firstName, s.userName); },
      "reading " + platform::PathInFolder(path));
  if (!found) return std::nullopt;
  // Only the flag leaves this function; it is moved out of the local result, which is discarded on
  // return.
  return std::move(found->flag);
}

// Rows are fixed: title on 2, rules on 3 and 8, the four flag lines on 4 to 7. FlagFound puts its
// prompt on row 10 and its error on row 13, so an extra line here means moving those too. A rule
// of 78 dashes from column 2 ends at column 79.
void ShowFlag(console::Console& console, const common::CallerFlag& flag) {
  console::DisplayAt(console, "Caller Flag Found!", {}, {.row = 2, .col = 2, .newLine = true});
  console::DisplayAt(console, std::string(78, '-'), {}, {.row = 3, .col = 2, .newLine = true});
  int row = 4;
  for (const std::string* line :
       {&flag.callerName, &flag.createdLine, &flag.filePath, &flag.comments}) {
    console::DisplayAt(console, *line, {}, {.row = row++, .col = 2, .newLine = true});
  }
  console::DisplayAt(console, std::string(78, '-'), {}, {.row = 8, .col = 2, .newLine = true});
}

// The offer is taken before the flag is shown, so the file's identity dates from before the
// caller's decision, and Transfer refuses a file that no longer matches it. The loop has no break:
// it is left only through DownloadMenu or Farewell, neither of which returns.
[[noreturn]] void FlagFound(session::SessionContext& ctx, DoorParts& parts,
                            const common::CallerFlag& flag) {
  console::Console& console = ctx.console;
  // What the caller is shown is what may be sent.
  const Offer offer = OfferOf(ctx, flag.filePath);
  ShowFlag(console, flag);
  const std::string prompt =
      ctx.record().firstName + ", Do You Want To Download This File? <Y/n>: ";
  for (;;) {
    // Upper-casing lets "y" and "n" match. The field holds one character, so the two-character
    // result "-1" tested below cannot be typed by the caller.
    const std::string answer = common::UpperCase(console::InputField(
        console, {.maxLen = 1, .timeOut = std::chrono::seconds(180), .autoEnter = true},
        {.text = prompt, .colors = {.fg = Color::kLightMagenta}, .row = 10, .col = 2}));
    if (answer == "Y") DownloadMenu(ctx, parts, offer);
    if (answer == "N") {
      console::ClearScreen(console, 0);
      Farewell(ctx);
    }
    if (answer == "-1") Farewell(ctx);
    // Row 13 is cleared before the message and again after the two-second delay, so the error is
    // gone when the prompt on row 10 is asked again.
    console::ClearToEol(console, 13, 1, 0);
    console::DisplayAt(console, "Invalid Input!", {.fg = Color::kLightRed},
                       {.row = 13, .center = true, .newLine = true});
    console::Delay(console, console::DelaySeconds(2));
    console::ClearToEol(console, 13, 1, 0);
  }
}

[[noreturn]] void NoFlag(session::SessionContext& ctx) {
  console::Console& console = ctx.console;
  const record::CallerSession& s = ctx.record();
  console::DisplayAt(console, "Sorry, There Are No Spcial Files Tagged For " + s.userName + ".",
                     {.fg = Color::kYellow}, {.row = 12, .center = true, .newLine = true});
  console::DisplayAt(console, "Closing The Dalwick Door And Returning To " + s.bbsName + "!",
                     {.fg = Color::kLightGreen}, {.row = 13, .center = true, .newLine = true});
  // The caller must respond before the session ends; otherwise the two lines above could vanish
  // unread.
  console::PressEnter(console);
  session::EndSession(ctx, console::SessionEnding::kQuiet);
}

}  // namespace

void RunDoor(session::SessionContext& ctx, DoorParts& parts) {
  // A reference into the context's record, not a copy: the door's names are already in place there
  // when StartSession runs.
  record::CallerSession& s = ctx.record();
  s.doorName = "Dalwick";
  s.doorVersion = " V 1.0";
  s.doorBaseName = "Dalwick";
  session::StartSession(ctx);
  // The hook is optional, and runs after start-up has succeeded but before the greeting is drawn.
  if (parts.sessionStarted) parts.sessionStarted();
  Welcome(ctx);

  const std::optional<common::CallerFlag> flag = SearchFlagFile(ctx);
  // FlagFound never returns, so NoFlag needs no else and is reached only when the search found
  // nothing.
  if (flag) FlagFound(ctx, parts, *flag);
  NoFlag(ctx);
}

}  // namespace dalwick::door

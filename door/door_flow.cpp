// The door's main flow: start-up, greeting and banner, the flag search, the
// caller's answer and the way out.
#include "door/door_flow.h"

#include <cerrno>
#include <fstream>
#include <optional>

#include "console/clreol.h"
#include "console/delay.h"
#include "console/display.h"
#include "console/error_handler.h"
#include "console/input_field.h"
#include "door/banner.h"
#include "door/flag_search.h"
#include "platform/file_names.h"
#include "session/dropfile_text.h"
#include "session/session_end.h"
#include "session/startup.h"

namespace dalwick::door {
namespace {

void Welcome(session::SessionContext& ctx) {
  console::Console& console = ctx.console;
  const session::CallerSession& s = ctx.record();
  console::ClearScreen(console, 0);
  console::NewLines(console, 1);
  console::DisplayAt(console, GreetingText(console.clock.Now().hour, s.firstName), 15, 0, 0, 0, 1,
                     1, 1, 0, 0, 0);
  console::NewLines(console, 1);
  for (const std::string& line : BannerLines()) {
    console::DisplayAt(console, line, 12, 0, 0, 0, 0, 0, 1, 1, 0, 0);
  }
  console::NewLines(console, 1);
  console::DisplayAt(console, s.bbsName + "'s Private File Delivery System!", 15, 0, 0, 0, 0, 0, 1,
                     1, 0, 0);
  console::PressEnter(console);
  console::ClearScreen(console, 0);
}

// DALWICK.DAT, open for the search; a missing file is a run-time error, so
// the sysop learns of a door started in the wrong folder.
void OpenFlagFile(session::SessionContext& ctx, std::ifstream& file) {
  console::Trap(ctx.console, 0, [&] {
    errno = 0;
    file.open(ctx.files.HostPath("DALWICK.DAT"), std::ios::binary);
    if (!file.is_open()) {
      throw platform::FileFailure{platform::RunTimeErrorNumber(errno != 0 ? errno : ENOENT)};
    }
  });
  platform::SetShareRetries(5);
}

void ShowFlag(console::Console& console, const common::CallerFlag& flag) {
  console::DisplayAt(console, "Caller Flag Found!", 15, 0, 0, 0, 2, 2, 1, 0, 0, 0);
  console::DisplayAt(console, std::string(78, '-'), 15, 0, 0, 0, 3, 2, 1, 0, 0, 0);
  int row = 4;
  for (const std::string* line :
       {&flag.callerName, &flag.createdLine, &flag.filePath, &flag.comments}) {
    console::DisplayAt(console, *line, 15, 0, 0, 0, row++, 2, 1, 0, 0, 0);
  }
  console::DisplayAt(console, std::string(78, '-'), 15, 0, 0, 0, 8, 2, 1, 0, 0, 0);
}

[[noreturn]] void FlagFound(session::SessionContext& ctx, DoorParts& parts, std::ifstream& file,
                            const common::CallerFlag& flag) {
  console::Console& console = ctx.console;
  ShowFlag(console, flag);
  const std::string prompt =
      ctx.record().firstName + ", Do You Want To Download This File? <Y/n>: ";
  for (;;) {
    const std::string answer =
        session::UpperCase(console::InputField(console, 1, 180, 15, 0, 1, prompt, 13, 0, 10, 2, 1));
    if (answer == "Y") {
      file.close();
      DownloadMenu(ctx, parts, flag.filePath);
    }
    if (answer == "N") {
      file.close();
      console::ClearScreen(console, 0);
      Farewell(ctx);
    }
    if (answer == "-1") {
      file.close();
      Farewell(ctx);
    }
    console::ClearToEol(console, 13, 1, 0);
    console::DisplayAt(console, "Invalid Input!", 12, 0, 0, 0, 13, 0, 1, 1, 0, 0);
    console::Delay(console.clock, 2);
    console::ClearToEol(console, 13, 1, 0);
  }
}

[[noreturn]] void NoFlag(session::SessionContext& ctx, std::ifstream& file) {
  console::Console& console = ctx.console;
  const session::CallerSession& s = ctx.record();
  console::DisplayAt(console, "Sorry, There Are No Spcial Files Tagged For " + s.userName + ".", 14,
                     0, 0, 0, 12, 0, 1, 1, 0, 0);
  console::DisplayAt(console, "Closing The Dalwick Door And Returning To " + s.bbsName + "!", 10, 0,
                     0, 0, 13, 0, 1, 1, 0, 0);
  console::PressEnter(console);
  file.close();
  session::EndSession(ctx, "");
}

}  // namespace

void RunDoor(session::SessionContext& ctx, DoorParts& parts) {
  session::CallerSession& s = ctx.record();
  s.doorName = "Dalwick";
  s.doorVersion = " V 1.0";
  s.doorBaseName = "Dalwick";
  session::StartSession(ctx);
  Welcome(ctx);

  std::ifstream file;
  OpenFlagFile(ctx, file);
  FlagFileReader reader(file);
  const std::optional<common::CallerFlag> flag = console::Trap(
      ctx.console, 0, [&] { return FindCallerFlag(reader, s.firstName, s.userName); });
  if (flag) FlagFound(ctx, parts, file, *flag);
  NoFlag(ctx, file);
}

}  // namespace dalwick::door

// The download menu: the protocol choice, the DSZ run and the delivery log.
#include "door/download_menu.h"

#include <chrono>
#include <cstdint>

#include "common/text.h"
#include "console/box.h"
#include "console/delay.h"
#include "console/display.h"
#include "console/error_handler.h"
#include "console/input_field.h"
#include "session/session_end.h"

namespace dalwick::door {

using console::Color;

namespace {

struct Protocol {
  std::string_view key;
  std::string_view commandWord;
};

constexpr Protocol kProtocols[] = {{"1", "sx"}, {"2", "sb"}, {"3", "sz"}};

void DrawMenu(console::Console& console) {
  console::ClearScreen(console, 0);
  console::BoxIt(console, {.top = 6, .left = 2, .bottom = 13, .right = 78},
                 {.border = console::BoxBorder::kDouble,
                  .title = " Dalwick Download Tagged Information Menu ",
                  .titleColors = {.fg = Color::kYellow}});
  console::DisplayAt(console, "<1>.......... Download Your Tagged File Using Xmodem.",
                     {.fg = Color::kLightRed},
                     {.row = 8, .center = true, .newLine = true, .colorCodes = true});
  console::DisplayAt(console, "<2>.......... Download Your Tagged File Using Ymodem.", {},
                     {.center = true, .newLine = true, .colorCodes = true});
  console::DisplayAt(console, "<3>.......... Download Your Tagged File Using Zmodem.",
                     {.fg = Color::kLightBlue},
                     {.center = true, .newLine = true, .colorCodes = true});
  console::DisplayAt(console, "<Q>................ Quit This Menu And Return To BBS.",
                     {.fg = Color::kLightRed},
                     {.center = true, .newLine = true, .colorCodes = true});
}

// What the receiver sent (an aborted Zmodem's header, CANs and backspaces) is
// not for the menu. Its last bytes may still be on their way when the driver
// ends, so the line is emptied until it has been quiet for a second.
void DiscardTransferLeftovers(console::Console& console) {
  constexpr std::int64_t kQuietMs = 1000, kMostMs = 5000;
  console.line.FlushInput();
  const std::int64_t begin = console.clock.Monotonic().count();
  std::int64_t quietSince = begin;
  for (;;) {
    const std::int64_t now = console.clock.Monotonic().count();
    const std::int64_t quiet = now - quietSince;
    if (quiet >= kQuietMs || now - begin >= kMostMs) break;
    if (console.line.CarrierLost() != 0) break;
    console.waiter.Wait(std::chrono::milliseconds(kQuietMs - quiet));
    if (console.line.CharAvailable() != 0) {
      console.line.FlushInput();
      quietSince = console.clock.Monotonic().count();
    }
  }
}

void Transfer(session::SessionContext& ctx, DoorParts& parts, const std::string& filePath,
              const Protocol& protocol) {
  console::Console& console = ctx.console;
  const record::CallerSession& s = ctx.record();
  const std::string hostPath = filePath.empty() ? std::string() : ctx.files.HostPath(filePath);
  if (hostPath.empty() || !platform::FileExists(hostPath)) {
    console::ClearScreen(console, 0);
    console::DisplayAt(console, "The File To Send Was Not Found!", {.fg = Color::kLightRed},
                       {.row = 11, .center = true, .newLine = true});
    console::PressEnter(console);
    return;
  }

  console::ClearScreen(console, 0);
  console::DisplayAt(console, "Preparing To Send " + filePath + " Now!", {.fg = Color::kYellow},
                     {.row = 11, .center = true, .newLine = true});
  console::PressEnter(console);

  // A local session has no caller's line to send over: the driver would
  // take the sysop's own terminal for the line.
  int status = -1;
  if (!s.localMode) {
    console.screen.Present();
    status =
        parts.runner.Run(DszCommand(parts.dszProgram, s.comPort, protocol.commandWord, hostPath),
                         console.line.TransferHandles());
  }
  DiscardTransferLeftovers(console);
  if (status == 0) {
    const std::string line = DeliveryLogLine(s.userName, filePath, console.clock.Now());
    console::Trap(console, 0,
                  [&] { platform::AppendLine(ctx.files.HostPath("DALWICK.LOG"), line); });
  }
}

}  // namespace

std::vector<std::string> DszCommand(std::string_view dszProgram, int comPort,
                                    std::string_view commandWord, std::string_view filePath) {
  return {std::string(dszProgram), "port", std::to_string(comPort), std::string(commandWord),
          std::string(filePath)};
}

std::string DeliveryLogLine(std::string_view userName, std::string_view filePath,
                            const platform::LocalTime& when) {
  return std::string(userName) + " Downloaded " + std::string(filePath) + " On " +
         platform::DateText(when) + " At " + platform::TimeText(when) + ".\r\n";
}

void Farewell(session::SessionContext& ctx) {
  console::Console& console = ctx.console;
  console::DisplayAt(
      console,
      ctx.record().firstName + ", We Hope That You Enjoy Your Registered File Or Special Program!",
      {.fg = Color::kLightMagenta}, {.row = 11, .center = true, .newLine = true});
  console::Delay(console, 1);
  session::EndSession(ctx, "");
}

void DownloadMenu(session::SessionContext& ctx, DoorParts& parts, const std::string& filePath) {
  console::Console& console = ctx.console;
  const std::string prompt =
      ctx.record().firstName + ", Press < Q > To Quit, Or < 1 - 3 > To Proceed With Download: ";
  for (;;) {
    DrawMenu(console);
    for (;;) {
      const std::string answer = common::UpperCase(console::InputField(
          console,
          {.maxLen = 1,
           .timeOut = std::chrono::seconds(180),
           .colors = {.fg = Color::kLightGreen},
           .autoEnter = true},
          {.text = prompt, .colors = {.fg = Color::kLightGreen}, .row = 16, .col = 2}));
      if (answer.empty()) continue;
      const Protocol* chosen = nullptr;
      for (const Protocol& p : kProtocols) {
        if (answer == p.key) chosen = &p;
      }
      if (chosen != nullptr) {
        console::ClearScreen(console, 0);
        Transfer(ctx, parts, filePath, *chosen);
        break;
      }
      if (answer == "Q") {
        console::ClearScreen(console, 0);
        Farewell(ctx);
      }
      if (answer == "-1") {
        console::ClearScreen(console, 0);
        session::EndSession(ctx, "");
      }
      console::DisplayAt(console, "Invalid Input!" + std::string(65, ' '), {.fg = Color::kLightRed},
                         {.row = 16, .col = 2, .newLine = true, .beep = true});
      console::Delay(console, 3);
    }
  }
}

}  // namespace dalwick::door

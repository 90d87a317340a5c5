// The download menu: the protocol choice, the DSZ run and the delivery log.
#include "door/download_menu.h"

#include <fcntl.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/delivery_log.h"
#include "common/text.h"
#include "console/box.h"
#include "console/caller_keys.h"
#include "console/delay.h"
#include "console/display.h"
#include "console/error_handler.h"
#include "console/input_field.h"
#include "platform/files/line_append.h"
#include "platform/process/transfer_progress.h"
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

// How long the line must be quiet before the menu takes keys again: after a
// transfer that ended well the receiver has said its last (what is left is
// at most its closing answer on its way); after one that failed, or never
// started, a receiver may still be retrying or cancelling.
enum class Quiet : std::int64_t { kAfterDelivery = 200, kAfterFailure = 1000 };

// What the receiver sent (an aborted Zmodem's header, CANs and backspaces) is
// not for the menu. Its last bytes may still be on their way when the driver
// ends, so the line is emptied until it has been quiet for a while.
void DiscardTransferLeftovers(console::Console& console, Quiet quiet) {
  const std::int64_t kQuietMs = static_cast<std::int64_t>(quiet), kMostMs = 5000;
  console::FlushCallerKeys(console);
  const std::int64_t begin = console.clock.Monotonic().count();
  std::int64_t quietSince = begin;
  for (;;) {
    const std::int64_t now = console.clock.Monotonic().count();
    const std::int64_t quiet = now - quietSince;
    if (quiet >= kQuietMs || now - begin >= kMostMs) break;
    if (console.line.CarrierLost() != 0) break;
    console.waiter.Wait(std::chrono::milliseconds(kQuietMs - quiet));
    if (console.line.CharAvailable() != 0) {
      console::FlushCallerKeys(console);
      quietSince = console.clock.Monotonic().count();
    }
  }
}

// A receiver the caller's terminal has started (or will start at the sight of
// a Zmodem header) is told to give up, as lrzsz tells it, so its retries never
// reach the menu as keys.
void CancelReceiver(console::Console& console) {
  console.line.SendString(platform::kCancelReceiver);
  console.line.Flush();
}

// What the caller reads on the line while the driver waits for a receiver that
// has not answered: the driver writes it when nothing has moved.
std::string WaitNote(const console::Console& console) {
  constexpr std::string_view kNote =
      "Start The Download On Your Terminal Now, Or Press Ctrl-X Five Times To Cancel.";
  const std::string centred = std::string((80 - kNote.size()) / 2, ' ') + std::string(kNote);
  if (!console.session.ansiGraphics) return "\r\n\r\n" + centred + "\r\n";
  const console::AnsiPair yellow = console::AnsiColor(console, 14, 0);
  return "\x1b[14;1H" + yellow.prefix + yellow.suffix + centred + "\r\n";
}

// Where TOLVANE.ERR says a protocol driver failed to start.
constexpr console::ErrorLocation kDriverLocation = console::ErrorLocation::kNone;
// A driver that spoke and then went silent this long is hung: longer than the
// adapter's own limit for a line on which nothing moves (DSZLRZ_IDLE_LIMIT,
// 60 s unless the sysop set it), which it passes on with the environment.
std::chrono::seconds DriverSilenceLimit(const platform::Environment& env) {
  long idle = 60;
  if (const auto text = env.Get("DSZLRZ_IDLE_LIMIT")) {
    char* end = nullptr;
    const long value = std::strtol(text->c_str(), &end, 10);
    if (end != text->c_str() && *end == '\0' && value > 0 && value < 100'000'000) idle = value;
  }
  return std::chrono::seconds(idle + 5);
}

// 20971520 as "20,971,520".
std::string GroupedNumber(std::uint64_t n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped.push_back(',');
    grouped.push_back(digits[i]);
  }
  return grouped;
}

// Seconds as M:SS, or H:MM:SS from an hour.
std::string ClockText(std::uint64_t seconds) {
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  }
  return text;
}

std::string ProtocolName(std::string_view word) {
  if (word == "xmodem") return "Xmodem";
  if (word == "ymodem") return "Ymodem";
  if (word == "zmodem") return "Zmodem";
  return std::string(word);
}

// The sysop's view of a running transfer, on the local screen only: the
// caller's screen keeps "Preparing To Send ...".
void ShowProgress(console::Console& console, const std::string& filePath,
                  const platform::TransferProgress& p) {
  const std::uint8_t label = platform::Attribute(11, 0), value = platform::Attribute(15, 0);
  const auto row = [&](int r, std::string_view name, const std::string& text) {
    console.screen.ClearRow(r, 1, platform::CellScreen::kCols, platform::Attribute(7, 0));
    console::WriteLocalText(console, r, 3, name, label);
    console::WriteLocalText(console, r, 14, text, value);
  };
  // Joined by appends: GCC 12 at -O3 misreads the joins of temporaries (-Wrestrict).
  std::string sent = GroupedNumber(p.sent);
  if (p.total > 0) sent.append(" of ").append(GroupedNumber(p.total));
  sent.append(" bytes");
  if (p.total > 0) sent.append(" (").append(std::to_string(p.sent * 100 / p.total)).append("%)");
  std::string rate = "-";
  if (p.rate > 0) rate = GroupedNumber(p.rate).append(" bytes/s");
  const std::optional<std::uint64_t> left = platform::SecondsLeft(p);
  row(14, "File:", filePath);
  row(15, "Protocol:", ProtocolName(p.protocol));
  row(16, "Sent:", sent);
  row(17, "Rate:", rate);
  row(18, "Time left:", left ? ClockText(*left) : std::string("-"));
  console.screen.Present();
}

// Where the driver's words go: progress to the sysop's screen, the rest on
// to the door's standard error, the last of it kept for the sysop.
struct DriverWords {
  console::Console& console;
  const std::string& filePath;
  std::string lastMessage{};

  void Take(std::string_view line) {
    if (const auto progress = platform::ParseProgressLine(line)) {
      ShowProgress(console, filePath, *progress);
      return;
    }
    console.messages->Say(line);
    lastMessage = std::string(line);
  }
};

// The driver did not start: the caller is told, and the sysop's screen,
// standard error and TOLVANE.ERR say which driver and why.
void ReportDriverNotStarted(console::Console& console, const std::string& driver, int error) {
  const std::string reason = std::strerror(error);
  console.messages->Say("dalwick: cannot run the protocol driver " + driver + ": " + reason);
  console::ClearScreen(console, 0);
  console::DisplayAt(console, "Sorry, The Transfer Could Not Be Started!", {.fg = Color::kLightRed},
                     {.row = 11, .center = true, .newLine = true});
  console::PutLocalText(console, 14, 3, "Protocol driver " + driver + ": " + reason,
                        platform::Attribute(12, 0));
  console::WriteErrorLogLine(console, platform::RunTimeErrorNumber(error), kDriverLocation);
  console::PressEnter(console);
}

// The flagged file is gone, or is no longer the file offered: a receiver the
// caller has started is cancelled before the design's message.
void FileNotFound(console::Console& console) {
  CancelReceiver(console);
  DiscardTransferLeftovers(console, Quiet::kAfterFailure);
  console::ClearScreen(console, 0);
  console::DisplayAt(console, "The File To Send Was Not Found!", {.fg = Color::kLightRed},
                     {.row = 11, .center = true, .newLine = true});
  console::PressEnter(console);
  DiscardTransferLeftovers(console, Quiet::kAfterDelivery);
}

// How a transfer attempt ended, for the menu that follows it.
enum class Attempt { kDelivered, kNotCompleted, kToldAlready };

Attempt Transfer(session::SessionContext& ctx, DoorParts& parts, const Offer& offer,
                 const Protocol& protocol) {
  console::Console& console = ctx.console;
  const record::CallerSession& s = ctx.record();
  const std::string& filePath = offer.filePath;
  const std::string hostPath = filePath.empty() ? std::string() : ctx.files.HostPath(filePath);
  // Only a regular file (a FIFO or a device such as /dev/zero would never
  // end), and only the one that was offered.
  if (!OpenOfferedFile(hostPath, offer.identity)) {
    FileNotFound(console);
    return Attempt::kToldAlready;
  }

  console::ClearScreen(console, 0);
  console::DisplayAt(console, "Preparing To Send " + filePath + " Now!", {.fg = Color::kYellow},
                     {.row = 11, .center = true, .newLine = true});
  console::PressEnter(console);

  // A local session has no caller's line to send over: the driver would
  // take the sysop's own terminal for the line.
  if (s.localMode) return Attempt::kToldAlready;
  // Opened once, here, and checked on that handle: the driver is handed this
  // descriptor, so a file or a link put at the path during the pause is
  // never what goes out.
  const platform::UniqueFd file = OpenOfferedFile(hostPath, offer.identity);
  // A copy the driver inherits for its run (closed again when it returns),
  // above the descriptors a child rearranges.
  const platform::UniqueFd handed(file ? fcntl(file.get(), F_DUPFD, 10) : -1);
  if (!handed) {
    FileNotFound(console);
    return Attempt::kToldAlready;
  }
  console.screen.Present();
  DriverWords words{console, filePath};
  const platform::DriverOutcome outcome = parts.runner.RunDriver({
      .argv = DszCommand(parts.dszProgram, s.comPort, protocol.commandWord, hostPath),
      .io = console.line.StartTransfer(),
      .environment = {"DSZLRZ_PROGRESS_FD=2", "DSZLRZ_FILE_FD=" + std::to_string(handed.get()),
                      "DSZLRZ_WAIT_NOTE=" + WaitNote(console)},
      .onErrorLine = [&words](std::string_view line) { words.Take(line); },
      .silenceLimit = DriverSilenceLimit(ctx.env),
      .serve = console.waiter.SideWork(),
  });
  console.line.EndTransfer();
  if (outcome.startError != 0) {
    CancelReceiver(console);
    DiscardTransferLeftovers(console, Quiet::kAfterFailure);
    ReportDriverNotStarted(console, parts.dszProgram, outcome.startError);
    DiscardTransferLeftovers(console, Quiet::kAfterDelivery);
    return Attempt::kToldAlready;
  }
  const bool delivered = outcome.status == 0 && !outcome.hungUp;
  if (!delivered) CancelReceiver(console);
  DiscardTransferLeftovers(console, delivered ? Quiet::kAfterDelivery : Quiet::kAfterFailure);
  if (!delivered) return Attempt::kNotCompleted;
  const std::string line = DeliveryLogLine(s.userName, filePath, console.clock.Now());
  const std::string logPath = ctx.files.HostPath(common::kDeliveryLogName);
  try {
    platform::AppendLine(logPath, line);
  } catch (const platform::FileFailure& failure) {
    console.messages->Say("dalwick: cannot write the delivery log " + logPath + ": " +
                          std::string(console::ErrorText(failure.errNumber)));
    console::RuntimeErrorHandler(console, failure.errNumber, console::ErrorLocation::kNone);
  }
  return Attempt::kDelivered;
}

}  // namespace

std::vector<std::string> DszCommand(std::string_view dszProgram, int comPort,
                                    std::string_view commandWord, std::string_view filePath) {
  return {std::string(dszProgram), "port", std::to_string(comPort), std::string(commandWord),
          std::string(filePath)};
}

std::string DeliveryLogLine(std::string_view userName, std::string_view filePath,
                            const platform::LocalTime& when) {
  return common::FormatDeliveryLine({.userName = std::string(userName),
                                     .filePath = std::string(filePath),
                                     .date = platform::DateText(when),
                                     .time = platform::TimeText(when)});
}

void Farewell(session::SessionContext& ctx) {
  console::Console& console = ctx.console;
  console::DisplayAt(
      console,
      ctx.record().firstName + ", We Hope That You Enjoy Your Registered File Or Special Program!",
      {.fg = Color::kLightMagenta}, {.row = 11, .center = true, .newLine = true});
  console::Delay(console, console::DelaySeconds(1));
  session::EndSession(ctx, console::SessionEnding::kQuiet);
}

Offer OfferOf(const session::SessionContext& ctx, const std::string& filePath) {
  return {.filePath = filePath,
          .identity = filePath.empty() ? std::nullopt : IdentityOf(ctx.files.HostPath(filePath))};
}

void DownloadMenu(session::SessionContext& ctx, DoorParts& parts, const Offer& offer) {
  console::Console& console = ctx.console;
  const std::string prompt =
      ctx.record().firstName + ", Press < Q > To Quit, Or < 1 - 3 > To Proceed With Download: ";
  Attempt last = Attempt::kToldAlready;
  for (;;) {
    DrawMenu(console);
    // Under the menu's box, in its colours: the caller who waited for a
    // transfer that never came learns why the menu is back.
    if (last == Attempt::kNotCompleted) {
      console::DisplayAt(console, "The Transfer Was Not Completed.", {.fg = Color::kLightRed},
                         {.row = 14, .center = true, .newLine = true});
    }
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
        last = Transfer(ctx, parts, offer, *chosen);
        break;
      }
      if (answer == "Q") {
        console::ClearScreen(console, 0);
        Farewell(ctx);
      }
      if (answer == "-1") {
        console::ClearScreen(console, 0);
        session::EndSession(ctx, console::SessionEnding::kQuiet);
      }
      console::DisplayAt(console, "Invalid Input!" + std::string(65, ' '), {.fg = Color::kLightRed},
                         {.row = 16, .col = 2, .newLine = true, .beep = true});
      console::Delay(console, console::DelaySeconds(3));
    }
  }
}

}  // namespace dalwick::door

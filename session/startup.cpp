// Session start-up: the command line, the door configuration file, the drop
// file, the local defaults and the caller's port.
#include "session/startup.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

#include "common/program_exit.h"
#include "common/text.h"
#include "console/delay.h"
#include "console/display.h"
#include "console/door_clock.h"
#include "console/error_handler.h"
#include "console/input_field.h"
#include "console/session_port.h"
#include "console/status_line.h"
#include "dropfile/codec.h"
#include "session/caller_terminal.h"
#include "session/drop_file_io.h"
#include "session/session_end.h"

namespace dalwick::session {

using console::Color;

namespace {

// Keeps the last two digits and pads with a zero: 1993 gives "93", 7 gives "07".
std::string TwoDigits(int value) {
  std::string text = std::to_string(value % 100);
  return text.size() < 2 ? "0" + text : text;
}

// The configuration file's lines; missing lines read as empty.
std::vector<std::string> ConfigurationLines(SessionContext& ctx, const std::string& path) {
  const std::string host = ctx.files.HostPath(path);
  const std::string text = console::Trap(
      ctx.console, console::ErrorLocation::kNone, [&] { return platform::ReadWholeFile(host); },
      "reading the configuration file " + platform::PathInFolder(host));
  std::istringstream in(text);
  std::vector<std::string> lines;
  std::string line;
  while (lines.size() < 6 && common::ReadTextLine(in, line)) lines.push_back(line);
  lines.resize(6);
  return lines;
}

// Fills the record with what a drop file would otherwise supply, since a LOCAL start reads neither
// configuration nor drop file.
void ApplyLocalDefaults(SessionContext& ctx) {
  record::CallerSession& s = ctx.record();
  const platform::LocalTime now = ctx.console.clock.Now();
  s.userName = "SysOp";
  s.firstName = "SysOp";
  s.minutesLeft = 999;
  s.timesOn = 1;
  s.bbsName = "Local";
  s.comPort = 1;
  s.localMode = true;
  s.nodeNumber = 1;
  s.screenDisplay = true;
  s.loginTime = platform::HourMinuteText(now);
  // Derived from loginTime, so it has to follow that assignment.
  s.loginMinute = record::LoginMinuteOf(s.loginTime);
  // Month, day and year without separators: 20 December 1993 becomes "122093".
  s.lastDateOn = TwoDigits(now.month) + TwoDigits(now.day) + TwoDigits(now.year);
  // StartSession tests this very text to decide on a local visit, so it is more than a label.
  s.connectSpeed = "LOCAL";
  s.dteSpeed = "LOCAL";
  s.ansiGraphics = true;
  s.colorMode = true;
}

[[noreturn]] void NoConfigurationFile(console::Console& console) {
  console.messages->Say(
      "dalwick: no configuration file named on the command line (dalwick CONFIG, or dalwick "
      "LOCAL)");
  console::DrawErrorBanner(console);
  console::PutLocalText(console, 20, 20, "No Configuration file has been specified!",
                        platform::Attribute(7, 0));
  // Holds the message on the screen for three seconds before the program ends with code 1.
  console::Delay(console, console::DelaySeconds(3));
  throw common::ProgramExit{1};
}

void ReadConfiguration(SessionContext& ctx, const std::string& configPath) {
  record::CallerSession& s = ctx.record();
  const std::vector<std::string> lines = ConfigurationLines(ctx, configPath);
  // Upper-casing comes before the markers are replaced, so a value taken from the environment
  // keeps its own case.
  s.dropFilePath =
      ReplaceEnvironmentMarkers(common::UpperCase(common::TrimBlanks(lines[0])), ctx.env);
  // Trimmed again because a replaced marker can bring blanks of its own or leave some at the ends.
  s.dropFilePath = common::TrimBlanks(s.dropFilePath);
  s.bbsName = common::TrimBlanks(lines[1]);
  s.sysopFirstName = common::TrimBlanks(lines[2]);
  s.sysopLastName = common::TrimBlanks(lines[3]);
  s.sysopName = s.sysopFirstName + " " + s.sysopLastName;
  if (dropfile::DropFileTypeOf(s.dropFilePath) == record::DropFileType::kGtUser) {
    s.comPortText = common::TrimBlanks(lines[4]);
    s.comPort = std::max(record::TextToNumber16(s.comPortText), 1);
    s.nodeNumber = std::max(record::TextToNumber16(common::TrimBlanks(lines[5])), 1);
  }
  // Comes last because it needs dropFilePath, settled above.
  ReadDropFile(ctx);
}

}  // namespace

CommandLineOptions ParseCommandLine(std::string_view commandLine,
                                    const platform::Environment& env) {
  std::string line(commandLine);
  // On a blank line the search returns npos; the min turns that into the line's length, so
  // everything is erased and configPath comes out empty.
  line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
  line = common::UpperCase(line);

  CommandLineOptions options;
  // The first word, or the whole line when no blank follows. For a plain "LOCAL" it holds that
  // word, which StartSession then does not use.
  options.configPath = line.substr(0, line.find(' '));
  options.local = line.find("LOCAL") != std::string::npos;
  options.useFossil = line.find("/FD") != std::string::npos;
  // The IRQ is looked for only when a slash or an asterisk is present, which holds for %IRQ% as
  // well; otherwise options.irq keeps its default.
  if (line.find_first_of("/*") != std::string::npos) {
    if (line.find("%IRQ%") != std::string::npos) {
      options.irq = record::TextToNumber16(env.Get("IRQ").value_or(""));
    } else {
      const std::size_t slash = line.find('/');
      // Two characters after the first slash: "DOOR.CFG /10" gives "10". With an asterisk and no
      // slash, the line's first two characters are taken.
      options.irq = record::TextToNumber16(slash == std::string::npos ? line.substr(0, 2)
                                                                      : line.substr(slash + 1, 2));
    }
  }
  return options;
}

std::string FirstNameOf(const record::CallerSession& s) {
  // A first name already set wins. Otherwise "John Smith" gives "John", while a user name without
  // a blank leaves the first name empty.
  if (!s.firstName.empty() || s.userName.find(' ') == std::string::npos) return s.firstName;
  return s.userName.substr(0, s.userName.find(' '));
}

// Replaces the first occurrence of each marker; an unset variable makes its marker vanish. The
// variables are handled in turn, so a value put in early is searched for the later markers too.
std::string ReplaceEnvironmentMarkers(std::string line, const platform::Environment& env) {
  for (std::string_view name : kMarkerVariables) {
    std::string marker(1, '%');
    marker.append(name).push_back('%');
    const std::size_t at = line.find(marker);
    if (at != std::string::npos) line.replace(at, marker.size(), env.Get(name).value_or(""));
  }
  return line;
}

platform::DropFileLine DropFileLineOf(const record::CallerSession& s) {
  return {.comPort = s.comPort,
          .door32 = s.dropFileType == record::DropFileType::kDoor32,
          .commType = s.commType,
          .commHandle = s.commHandle};
}

// The order matters: hooks and clock first, then the record from defaults or drop file, then the
// choice of line, and only then drawing and the port.
void StartSession(SessionContext& ctx) {
  console::Console& console = ctx.console;
  record::CallerSession& s = ctx.record();
  // The hooks hold ctx by reference, so it must outlive any use of them.
  console.hooks.endSession = [&ctx](console::SessionEnding ending) { EndSession(ctx, ending); };
  console.hooks.carrierLost = [&ctx] { OnCarrierLost(ctx); };

  console.state.cursorRow = 1;
  console.state.cursorCol = 1;
  console::StartDoorClock(console);
  console.state.lastKeyTime = console::DoorSeconds(console);
  s.sysopTimeAdjust = 0;
  s.doorStartMinute = console::DoorMinuteOfDay(console);

  const CommandLineOptions options = ParseCommandLine(ctx.commandLine, ctx.env);
  ctx.localCommandLine = options.local;
  s.irq = options.irq;
  s.useFossil = options.useFossil;

  if (options.local) {
    ApplyLocalDefaults(ctx);
  } else {
    const std::string configPath = common::TrimBlanks(options.configPath);
    if (configPath.empty()) NoConfigurationFile(console);
    ReadConfiguration(ctx, configPath);
  }

  // Has to wait until the user name is known from either branch above.
  s.firstName = FirstNameOf(s);
  // The caller's line, decided once from the sysop's settings and the drop
  // file. A line the sysop named (DALWICK_LINE) makes the visit remote
  // whatever port the drop file gives: some Unix hosts write COM0: (a local
  // visit) for a caller on a socket. Only the command line's LOCAL wins over it.
  const platform::LineChoice choice = platform::ChooseLine(ctx.lineSettings, DropFileLineOf(s));
  const bool lineNamed = !options.local && !ctx.lineSettings.line.empty();
  // A named line overrides a speed of "LOCAL" from the drop file; with LOCAL on the command line
  // lineNamed is false, so the visit stays local.
  s.localMode = s.connectSpeed == "LOCAL" && !lineNamed;
  if (!options.local) console.state.line = choice;
  if (!options.local && !lineNamed && s.dropFileType == record::DropFileType::kDoor32) {
    // DOOR32.SYS names the line itself: none is a local visit; a handle it
    // names that cannot carry a caller is told when the port opens.
    const bool local = choice.kind == platform::LineChoice::Kind::kNone && choice.problem.empty();
    s.localMode = local;
    if (!local && s.connectSpeed == "LOCAL") {
      // A remote visit must not keep "LOCAL" as its speed. The drop file's baud text replaces it,
      // or "38400" when that is empty or "0".
      s.connectSpeed = s.baudText.empty() || s.baudText == "0" ? "38400" : s.baudText;
    }
  }
  // Must precede the HungUp test below, as the callback may give up the terminal which that test
  // asks about.
  if (ctx.lineChosen) ctx.lineChosen();
  // A local session from the drop file with no sysop's terminal to show it on
  // would sit unseen until the keyboard time-out, as LOCAL would.
  if (s.localMode && !options.local && console.keyboard.HungUp()) {
    console.messages->Say("dalwick: the drop file " + s.dropFilePath +
                          " says the caller is local, and a local session needs a terminal (TERM "
                          "unset, unknown or dumb, no tty, or a remote login's)");
    throw common::ProgramExit{1};
  }

  console::DrawStatusLine(console);
  // Read back after the status line is drawn and held to rows 1 to 23, so a cursor on row 25 is
  // recorded as 23.
  console.state.cursorRow =
      static_cast<std::int16_t>(std::clamp(console.screen.CursorRow(), 1, 23));
  console.state.cursorCol =
      static_cast<std::int16_t>(std::clamp(console.screen.CursorCol(), 1, 80));
  if (s.localMode) {
    ctx.running = true;
    return;
  }

  console::OpenSessionPort(console);
  // Set only once the port is open: if opening it fails, nothing is written back, while a failure
  // in the terminal set-up below still returns the drop file and closes the port.
  ctx.running = true;
  SetUpCallersTerminal(ctx);
}

}  // namespace dalwick::session

// dalwick, the door: wires the real line, screen, keyboard, clock and process
// runner together and runs one visit.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/program_options.h"
#include "console/console.h"
#include "door/attach_command.h"
#include "door/message_route.h"
#include "door/node_check.h"
#include "door/visit.h"
#include "platform/attach/attach_server.h"
#include "platform/attach/attach_shell.h"
#include "platform/attach/attach_socket.h"
#include "platform/base/clock.h"
#include "platform/base/diagnostics.h"
#include "platform/base/environment.h"
#include "platform/base/settings.h"
#include "platform/base/signals.h"
#include "platform/files/file_names.h"
#include "platform/line/poll_waiter.h"
#include "platform/line/port_line.h"
#include "platform/process/process.h"
#include "platform/screen/screen.h"
#include "platform/terminal/error_output.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_choice.h"
#include "platform/terminal/terminal_shell.h"
#include "record/caller_session.h"
#include "session/session_context.h"
#include "session/startup.h"

namespace {

using namespace dalwick;

// DALWICK_DSZ, else the dszlrz adapter installed beside this program, else
// the one on the PATH.
std::string DszProgram(const platform::Environment& env, const char* argv0) {
  if (auto setting = env.Get("DALWICK_DSZ"); setting && !setting->empty()) return *setting;
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) self = std::filesystem::absolute(argv0, error);
  const std::filesystem::path beside = self.parent_path() / "dszlrz";
  if (std::filesystem::is_regular_file(beside, error)) return beside.string();
  return "dszlrz";
}

constexpr const char* kUsage =
    "Usage: dalwick CONFIG [LOCAL] [/FD] [/n]   run the door for one caller\n"
    "       dalwick LOCAL                       a local session at the console\n"
    "       dalwick --check CONFIG              check a node's set-up, no caller\n"
    "       dalwick attach [--user USER]... [NODE | SOCKET]\n"
    "                                          watch a running node; alone, list them\n"
    "       dalwick -h | --help | -V | --version\n"
    "\n"
    "CONFIG is the door configuration file: the drop file's path, the BBS's\n"
    "name, the sysop's first and last name. The caller's line is chosen by\n"
    "DALWICK_LINE (stdio, fd:N, tcp:HOST:PORT or a device); see dalwick(1) and dalwick(5).\n";

// Options and attach count only as the first word, so a BBS's command line
// such as "DALWICK.CFG /4" is never taken for one. Every first word that
// begins with "-" is answered without a visit (an unknown one as a usage
// error), and so is attach.
bool IsInfoRequest(int argc, char** argv) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  return first.starts_with('-') || first == "attach";
}

constexpr std::string_view kOwnOptions[] = {"--check"};

// No BBS names a configuration file "-H": a first word beginning with "-"
// that is none of the options is a usage error, told before a session starts
// and writes its error log.
std::optional<int> AnswerInfoRequest(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view first = argv[1];
  if (const auto answer = common::AnswerUsage(
          {.name = "dalwick", .usage = kUsage, .ownOptions = kOwnOptions}, first)) {
    std::fputs(answer->out.c_str(), stdout);
    std::fputs(answer->err.c_str(), stderr);
    return answer->exitCode;
  }
  if (first == "attach") {
    const platform::ProcessEnvironment env;
    return door::RunAttachCommand(std::vector<std::string>(argv + 2, argv + argc), env,
                                  platform::StandardError());
  }
  if (first == "--check") {
    const platform::ProcessEnvironment env;
    const platform::FileNames files(env, platform::Lookups::kOnce);
    platform::SystemClock clock;
    bool allHold = true;
    for (const door::CheckLine& line : door::CheckNode({.configPath = argc > 2 ? argv[2] : "",
                                       .env = env,
                                       .files = files,
                                       .dszProgram = DszProgram(env, argv[0]),
                                       .clock = clock})) {
      std::printf("%s\n", line.Text().c_str());
      allHold = allHold && line.ok();
    }
    return allHold ? 0 : 1;
  }
  return std::nullopt;
}

// A setting the door does not understand, or settings that do not go
// together, are said once before the visit rather than ignored.
void TellSettingProblems(const platform::Environment& env, platform::Diagnostics& messages) {
  for (const platform::SettingCheck& check : platform::CheckSettings(env)) {
    if (check.problem.empty()) continue;
    messages.Say("dalwick: " + check.setting + ": " + check.problem);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything a hang-up could interrupt: a caller's hang-up on a line
  // that is the door's controlling terminal is also a SIGHUP, which must not
  // end the door before the line reports the carrier loss and the drop file
  // is written back; SIGTERM and SIGINT end the visit the same way.
  platform::InstallProgramSignals(IsInfoRequest(argc, argv)
                                      ? platform::SignalEndings::kEndTheProgram
                                      : platform::SignalEndings::kEndTheVisit);
  if (const auto answered = AnswerInfoRequest(argc, argv)) return *answered;
  platform::ProcessEnvironment env;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  const bool localSession = session::ParseCommandLine(commandLine, env).local;

  // The settings that choose the caller's line, read once for the whole run.
  const platform::LineSettings lineSettings = platform::ReadLineSettings(env);
  const bool callerOnStdio = lineSettings.line == "stdio";
  const platform::TerminalChoice sysopTerminal =
      platform::ChooseSysopTerminal(env, {.callerOnStdio = callerOnStdio,
                                          .lineSetting = lineSettings.line,
                                          .localSession = localSession});
  platform::SystemClock clock;
  // One caller's visit: each name is looked up once, the drop file's path at
  // start-up serving its write-back too.
  const platform::FileNames files(env, platform::Lookups::kOnce);
  // Standard error that may be the caller's screen gets none of the door's
  // words, nor the driver's: they go to the sysop's log.
  platform::MessageSink messages(clock);
  platform::ErrorOutput errorOutput{
      .callerOnStdio = callerOnStdio,
      .refusedTerminal = sysopTerminal.refused() ? sysopTerminal.device : ""};
  if (const door::MessageRoute route = door::RouteMessages(errorOutput, env, files);
      route.toLog()) {
    messages.RouteToFile(route.logPath, route.why);
  }
  if (const std::string refusal = platform::RefusalMessage(sysopTerminal, env); !refusal.empty()) {
    messages.Say(refusal);
  }
  platform::TerminalSession terminal(env, sysopTerminal, messages);
  record::CallerSession record;
  // The local screen goes to the door's terminal (if any) and to a viewer
  // attached to the node's socket; the viewer's keys join the terminal's.
  platform::attach::AttachServer attach(terminal.Renderer(), [&record] {
    return platform::attach::NodeInfo{
        .node = record.nodeNumber, .timeLeft = record.timeLeft, .callerName = record.userName};
  });
  platform::CellScreen screen;
  screen.AttachRenderer(&attach);
  platform::attach::AttachKeyboard keyboard(terminal.Keyboard(), attach);
  platform::PortLine line;
  // When the door flushes the line before a delay or another program, the
  // viewer's frames follow the caller's bytes; before the door's waits they
  // go in its quiet moments.
  line.FollowFlushes([&attach] { attach.SendHeld(); });
  platform::PollWaiter waiter(line, keyboard, &attach);
  console::Console console{record, line, screen, keyboard, clock, waiter};
  console.messages = &messages;
  session::SessionContext ctx{.console = console,
                              .files = files,
                              .env = env,
                              .commandLine = commandLine,
                              .lineSettings = lineSettings,
                              .lineFilters = &line.filters()};
  platform::PosixProcessRunner runner;
  platform::TerminalShell localShell(terminal, runner, env);
  platform::attach::AttachShell shell(keyboard, attach, localShell, line);
  console.shell = &shell;
  // A DOOR32.SYS handle that is the terminal taken for the sysop's screen is
  // the caller's: the terminal is given up before anything is drawn on it.
  ctx.lineChosen = [&] {
    const bool door32Handle = record.dropFileType == record::DropFileType::kDoor32 &&
                              (record.commType == 1 || record.commType == 2) &&
                              lineSettings.line.empty();
    if (!door32Handle || !terminal.IsOn(record.commHandle)) return;
    terminal.Release();
    messages.Say("dalwick: the caller's line, handle " + std::to_string(record.commHandle) +
                 " of the drop file, is the terminal taken for the sysop's screen (" +
                 sysopTerminal.device +
                 "): it is given up, so no status rows, sysop keys, chat or shell come from it");
  };
  door::DoorParts parts{runner, DszProgram(env, argv[0])};
  // The node's number comes from the drop file: the socket opens once it is read.
  parts.sessionStarted = [&] {
    // The line the drop file named (a DOOR32.SYS handle, a device) may be
    // where standard error leads too.
    const platform::ChildHandles lineHandles = line.Descriptors();
    errorOutput.lineIn = lineHandles.in;
    errorOutput.lineOut = lineHandles.out;
    if (const door::MessageRoute route = door::RouteMessages(errorOutput, env, files);
        route.toLog() && !messages.Routed()) {
      messages.RouteToFile(route.logPath, route.why);
    }
    if (!localSession) TellSettingProblems(env, messages);
    const std::string path =
        platform::attach::SocketPath(platform::attach::SocketFolder(env), record.nodeNumber);
    if (const std::string why = attach.Listen(path); !why.empty()) {
      messages.Say("dalwick: no attaching to this node: " + why);
    }
  };

  // A local session with nowhere to show it would sit unseen until the
  // keyboard time-out.
  if (terminal.Renderer() == nullptr && localSession) {
    messages.Say("dalwick: LOCAL needs a terminal (TERM unset, unknown or dumb, or no tty)");
    return 1;
  }

  door::VisitEnd end;
  try {
    end = door::RunVisit(ctx, parts);
  } catch (...) {
    // The error handler itself failed: the door still ends with an error
    // code, not a terminate.
    end = {.exitCode = 1, .escaped = "the run-time error handler failed"};
  }
  if (const int signal = platform::EndingSignal(); signal != 0) {
    messages.Say(std::string("dalwick: ") + platform::SignalName(signal) +
                 ": the visit ended as at a lost carrier" +
                 (localSession || end.exitCode != 0 ? "" : ", the drop file written back"));
  }
  return end.exitCode;
}

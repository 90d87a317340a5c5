// dalwick --check: the configuration file, the drop file, DALWICK.DAT and its
// flagged files, the protocol driver and lrzsz, the caller's line.
#include "door/node_check.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/caller_flag.h"
#include "common/caller_name.h"
#include "common/flag_reader.h"
#include "common/text.h"
#include "door/message_route.h"
#include "dropfile/codec.h"
#include "platform/base/settings.h"
#include "platform/files/file_status.h"
#include "platform/files/record_file.h"
#include "platform/line/line_choice.h"
#include "platform/terminal/terminal_choice.h"
#include "session/startup.h"

namespace dalwick::door {
namespace {

constexpr std::string_view kFlagFile = common::kFlagFileName;

// Why a file the door must read (and perhaps write back) is not usable.
std::string FileProblem(const platform::FileStatus& status, bool needsWrite) {
  // The first test that fails decides the text, so a file that does not exist is reported as not
  // found rather than as unreadable.
  if (!status.exists) return "not found";
  if (!status.regular) return "not a plain file";
  if (!status.readable) return "not readable by this user";
  // The write-back replaces the file beside itself, or rewrites it in place.
  if (needsWrite && !status.writable && !status.folderWritable) {
    return "not writable by this user, nor its folder (the write-back would fail)";
  }
  // Callers store this text directly as the problem of a CheckLine, so the empty string has to go
  // on meaning that the file is usable.
  return "";
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// A count and its noun in agreement: "1 flag", "2 flags", "0 flags".
std::string Counted(std::size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// Each marker of the drop file's path whose variable would replace it by nothing.
void CheckMarkers(const std::string& pathLine, const NodeCheckInput& input,
                  std::vector<CheckLine>& out) {
  const std::string upper = common::UpperCase(pathLine);
  for (std::string_view name : session::kMarkerVariables) {
    // Joined by appends: GCC 12 at -O3 misreads the join of temporaries (-Wrestrict).
    std::string marker = "%";
    marker.append(name).append("%");
    if (upper.find(marker) == std::string::npos) continue;
    const std::optional<std::string> value = input.env.Get(name);
    if (value && !value->empty()) continue;
    out.push_back(
        {marker + " in line 1", std::string(name) + (value ? " is empty" : " is not set")});
  }
}

void CheckConfigurationLines(const std::vector<std::string>& lines, const NodeCheckInput& input,
                             std::vector<CheckLine>& out) {
  auto line = [&](std::size_t n) { return n < lines.size() ? common::TrimBlanks(lines[n]) : ""; };
  out.push_back({"configuration line 1 (the drop file)", line(0).empty() ? "empty" : ""});
  CheckMarkers(line(0), input, out);
  out.push_back({"configuration line 2 (the BBS's name)", line(1).empty() ? "empty" : ""});
  out.push_back({"configuration lines 3 and 4 (the sysop's name)",
                 line(2).empty() && line(3).empty() ? "empty" : ""});
}

// A file a decoder asked for that could not be read.
struct ReadFailed {
  int errNumber = 0;
  std::string path;
};

// The caller the drop file gives, as start-up would read it (no lock taken,
// nothing written); nothing when a file is missing or the format refuses it.
std::optional<record::CallerSession> DecodeDropFile(const dropfile::DropFileCodec& codec,
                                                    const std::string& dropFilePath,
                                                    const NodeCheckInput& input,
                                                    std::vector<CheckLine>& out) {
  record::CallerSession start;
  start.dropFilePath = dropFilePath;
  auto read = [&](const dropfile::FileWanted& wanted) {
    const std::string host = input.files.HostPath(wanted.path);
    try {
      if (wanted.recordSize == 0) return platform::ReadWholeFile(host);
      return platform::ReadRecord(host, wanted.recordNumber, wanted.recordSize, {}, input.clock);
    } catch (const platform::FileFailure& failure) {
      if (wanted.emptyWhenMissing && failure.errNumber == 53) return std::string();
      throw ReadFailed{failure.errNumber, host};
    }
  };
  try {
    auto decoded = dropfile::Decode(codec, start, input.clock.Now(), input.env, read);
    if (auto* error = std::get_if<dropfile::DropFileError>(&decoded)) {
      out.push_back({"drop file's caller",
                     error->failure == dropfile::Failure::kNoCaller
                         ? "none (the BBS wrote no caller for a door)"
                         : "unreadable: error " + std::to_string(error->errNumber) +
                               " at location " +
                               std::to_string(common::LocationNumber(error->location))});
      return std::nullopt;
    }
    record::CallerSession caller = std::get<record::CallerSession>(std::move(decoded));
    caller.firstName = session::FirstNameOf(caller);
    out.push_back({"drop file's caller " + Quoted(caller.userName) + ", " +
                       Counted(caller.minutesLeft, "minute") + " left",
                   caller.userName.empty() ? "no caller's name (no flag would match)" : ""});
    return caller;
  } catch (const ReadFailed& failed) {
    out.push_back({"file " + failed.path + " that the drop file needs",
                   "cannot be read: error " + std::to_string(failed.errNumber)});
    return std::nullopt;
  }
}

std::optional<record::CallerSession> CheckDropFile(const std::string& dropFilePath,
                                                   const NodeCheckInput& input,
                                                   std::vector<CheckLine>& out) {
  if (dropFilePath.empty()) return std::nullopt;
  const std::string host = input.files.HostPath(dropFilePath);
  const dropfile::DropFileCodec* codec = dropfile::CodecForPath(dropFilePath);
  std::string format = "drop file format";
  if (codec != nullptr) format.append(" ").append(dropfile::ShownName(*codec));
  std::string unknown;
  if (codec == nullptr) {
    unknown.append("unknown: ").append(Quoted(dropFilePath));
    unknown.append(" ends in no drop file's name (e.g. DOOR.SYS)");
  }
  out.push_back({format, unknown});
  // A format that is not returned to the BBS needs no write.
  const bool writtenBack = codec == nullptr || codec->encode != nullptr;
  const std::string problem = FileProblem(platform::StatusOf(host), writtenBack);
  out.push_back({"drop file " + host, problem});
  if (codec == nullptr || !problem.empty()) return std::nullopt;
  return DecodeDropFile(*codec, dropFilePath, input, out);
}

// A file the status check passed, opened without waiting and checked again
// on its handle (a FIFO put in its place since would hold --check for ever);
// a stream that reads nothing when it is no longer a file.
std::ifstream OpenChecked(const std::string& host) {
  try {
    return platform::OpenRegularStream(host);
  } catch (const platform::FileFailure&) {
    return {};
  }
}

// The flag the door would offer the drop file's caller: the first whole
// record whose name line names them, by the door's own rule.
struct CallersFlag {
  std::size_t number = 0;  // from 1; 0: none
  std::size_t line = 0;    // its first line in the file, from 1
  std::string path;        // as flagged
  std::string hostPath;    // through the drive map
  std::string problem;     // of the flagged file
};

void ReportCallersFlag(const record::CallerSession& caller, const CallersFlag& flag,
                       std::vector<CheckLine>& out) {
  if (flag.number == 0) {
    out.push_back({"flag for " + Quoted(caller.userName) + " in " + std::string(kFlagFile), "",
                   "none waits (the caller would be told there is no file)"});
    return;
  }
  out.push_back({"flag for " + Quoted(caller.userName) + ": flag " + std::to_string(flag.number) +
                     " of " + std::string(kFlagFile) + " (line " + std::to_string(flag.line) +
                     "), file " + Quoted(flag.path) +
                     (flag.hostPath == flag.path ? "" : " (" + flag.hostPath + ")"),
                 flag.problem.empty() ? "" : "the file is " + flag.problem});
}

void CheckFlagFile(const NodeCheckInput& input, const std::optional<record::CallerSession>& caller,
                   std::vector<CheckLine>& out) {
  const std::string host = input.files.HostPath(kFlagFile);
  const std::string problem = FileProblem(platform::StatusOf(host), false);
  if (!problem.empty()) {
    out.push_back({std::string(kFlagFile) + " in this folder", problem});
    return;
  }
  std::ifstream in = OpenChecked(host);
  common::FlagFileReader reader(in);
  std::size_t lines = 0, flags = 0, missing = 0;
  const bool askedForCaller = caller && !caller->userName.empty();
  const common::CallerNameMatcher matcher(askedForCaller ? caller->firstName : "",
                                          askedForCaller ? caller->userName : "");
  CallersFlag callersFlag;
  while (const std::optional<common::FlagLines> record = reader.Next()) {
    lines += static_cast<std::size_t>(record->count);
    if (!record->Whole()) continue;
    ++flags;
    const std::string path = common::TrimBlanks(record->line[3]);
    const std::string hostPath = path.empty() ? path : input.files.HostPath(path);
    const std::string fileProblem =
        path.empty() ? "no file named" : FileProblem(platform::StatusOf(hostPath), false);
    if (callersFlag.number == 0 && matcher.Matches(record->CallerName())) {
      callersFlag = {.number = flags,
                     .line = static_cast<std::size_t>(record->firstLine),
                     .path = path,
                     .hostPath = hostPath,
                     .problem = fileProblem};
    }
    if (!fileProblem.empty()) {
      ++missing;
      out.push_back({"flag " + std::to_string(flags) + " (" +
                         common::TrimBlanks(record->CallerName()) + "): file " + Quoted(path),
                     fileProblem});
    }
  }
  if (reader.ReadError() != 0) {
    out.push_back({std::string(kFlagFile), "read error"});
    return;
  }
  out.push_back({std::string(kFlagFile),
                 lines % 5 != 0
                     ? Counted(lines, "line") + ": the last record is cut short (five lines a flag)"
                     : ""});
  if (askedForCaller) ReportCallersFlag(*caller, callersFlag, out);
  out.push_back({"flagged files (" + Counted(flags, "flag") + ")",
                 missing == 0 ? "" : std::to_string(missing) + " not found or not readable"});
}

void CheckPrograms(const NodeCheckInput& input, std::vector<CheckLine>& out) {
  const auto driver = platform::FindProgram(input.dszProgram, input.env);
  out.push_back({"protocol driver " + input.dszProgram,
                 driver ? "" : "not found, or not an executable file"});
  // Each sender is looked up separately, so a missing one does not hide the state of the others.
  for (const char* program : {"sx", "sb", "sz"}) {
    out.push_back({std::string("lrzsz's ") + program + " on the PATH",
                   platform::FindProgram(program, input.env) ? "" : "not found (install lrzsz)"});
  }
}

// Every word setting that is set, the settings that go together, and the
// folders the drive letters and the attach sockets stand for.
void CheckSettingValues(const NodeCheckInput& input, std::vector<CheckLine>& out) {
  for (const platform::SettingCheck& check : platform::CheckSettings(input.env)) {
    out.push_back({check.setting, check.problem});
  }
  auto folder = [&](const std::string& name) {
    const std::optional<std::string> value = input.env.Get(name);
    if (!value || value->empty()) return;
    std::error_code error;
    const bool exists = std::filesystem::exists(*value, error);
    out.push_back({name + "=" + *value, !exists ? "not found"
                                        : !std::filesystem::is_directory(*value, error)
                                            ? "not a folder"
                                            : ""});
  };
  for (char drive = 'A'; drive <= 'Z'; ++drive) folder(std::string("DALWICK_DRIVE_") + drive);
  folder("DALWICK_ATTACH_DIR");
}

// The caller's line as the door would choose it, checked by the same rules
// the door opens it by.
void CheckLineSetting(const NodeCheckInput& input,
                      const std::optional<record::CallerSession>& caller,
                      std::vector<CheckLine>& out) {
  const platform::LineSettings settings = platform::ReadLineSettings(input.env);
  const bool named = !settings.line.empty();
  if (!named && !caller) return;
  const bool door32 = caller && caller->dropFileType == record::DropFileType::kDoor32;
  if (!named && !door32 && caller->connectSpeed == "LOCAL") {
    out.push_back({"caller's line: none, the drop file says local (DALWICK_LINE unset)", ""});
    return;
  }
  const platform::LineChoice choice = platform::ChooseLine(
      settings, caller ? session::DropFileLineOf(*caller) : platform::DropFileLine{.comPort = 1});
  const std::string item = "caller's line: " + choice.what;
  if (platform::KnownOnlyAtVisit(choice)) {
    out.push_back({.item = item,
                   .problem = "",
                   .answer = "not checked (known only when the BBS starts the door)"});
    return;
  }
  out.push_back({item, platform::ProblemNow(choice)});
}

// The terminal a door started like this check would take for the sysop's
// screen, and where its messages would go. Said, not failed: where the BBS
// starts the door may differ.
void CheckSysopTerminal(const NodeCheckInput& input, std::vector<CheckLine>& out) {
  const std::string lineSetting = platform::ReadLineSettings(input.env).line;
  const bool callerOnStdio = lineSetting == "stdio";
  const platform::TerminalChoice choice = platform::ChooseSysopTerminal(
      input.env, {.callerOnStdio = callerOnStdio, .lineSetting = lineSetting});
  std::string item = "the sysop's screen: " + platform::ChoiceText(choice);
  if (choice.refused()) item += "; " + platform::RefusalAdvice(input.env);
  out.push_back({item, ""});
  const MessageRoute route = RouteMessages(
      {.callerOnStdio = callerOnStdio, .refusedTerminal = choice.refused() ? choice.device : ""},
      input.env, input.files);
  out.push_back({"the door's messages: " + route.Text(), ""});
}

}  // namespace

std::string CheckLine::Text() const {
  return item + ": " + (!ok() ? problem : answer.empty() ? std::string("OK") : answer);
}

std::vector<CheckLine> CheckNode(const NodeCheckInput& input) {
  std::vector<CheckLine> out;
  std::optional<record::CallerSession> caller;
  const std::string configHost = input.files.HostPath(input.configPath);
  const std::string configProblem = input.configPath.empty()
                                        ? "none named (dalwick --check CONFIG)"
                                        : FileProblem(platform::StatusOf(configHost), false);
  out.push_back(
      {"configuration file " + (input.configPath.empty() ? "" : configHost), configProblem});
  if (configProblem.empty()) {
    std::ifstream in = OpenChecked(configHost);
    std::vector<std::string> lines;
    for (std::string line; lines.size() < 6 && common::ReadTextLine(in, line);) {
      lines.push_back(line);
    }
    CheckConfigurationLines(lines, input, out);
    if (!lines.empty()) {
      const std::string dropFilePath = common::TrimBlanks(session::ReplaceEnvironmentMarkers(
          common::UpperCase(common::TrimBlanks(lines[0])), input.env));
      caller = CheckDropFile(dropFilePath, input, out);
    }
  }
  CheckFlagFile(input, caller, out);
  CheckPrograms(input, out);
  CheckSettingValues(input, out);
  CheckLineSetting(input, caller, out);
  CheckSysopTerminal(input, out);
  return out;
}

}  // namespace dalwick::door

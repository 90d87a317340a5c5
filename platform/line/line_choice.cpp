// Which line the caller is on.
#include "platform/line/line_choice.h"

#include <charconv>
#include <climits>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

#include "platform/base/settings.h"
#include "platform/line/fd_line.h"
#include "platform/line/handle_kind.h"
#include "platform/line/null_line.h"
#include "platform/line/serial_line.h"
#include "platform/line/tcp_line.h"

namespace dalwick::platform {
namespace {

// Turns settings and drop file into one LineChoice, then answers questions about it.
// ReadLineSettings gathers the environment, and ChooseLine takes the first source that applies:
// DALWICK_LINE, a DOOR32.SYS, then the COM port. The choice carries the function that will make
// the line and, when it is unusable, the reason in words, so a bad setting is reported and not
// replaced by another source. KnownOnlyAtVisit and ProblemNow work from that choice alone, probing
// descriptors or the device afresh on each call.
constexpr int kMaxCom = 15;

// The whole text has to be a number that fits an int: "7x" stops short of the end, "x7" and an
// empty text fail to parse, and "-3" parses but is refused as negative.
std::optional<int> HandleNumber(std::string_view digits) {
  int value = -1;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || ec != std::errc{} || ptr != end || value < 0) return std::nullopt;
  return value;
}

LineChoice Handles(int in, int out, std::string what) {
  return {.kind = LineChoice::Kind::kHandle,
          .in = in,
          .out = out,
          .what = std::move(what),
          .make = MakeFdLine};
}

// `from` brings its own leading space and brackets, so it is appended as it stands. `device` is
// used twice, which is why it is copied and not moved.
LineChoice Device(std::string device, std::string from) {
  return {.kind = LineChoice::Kind::kDevice,
          .device = device,
          .what = "the device " + device + from,
          .make = MakeSerialLine};
}

// The kinds of line DALWICK_LINE names, by how its value begins; a value
// that begins with none of them is a device's path.
struct LineKindRow {
  std::string_view prefix;
  // The lambdas in the table capture nothing, so they convert to plain function pointers and the
  // table can be constexpr. `rest` points into the setting's text, so a row copies what it keeps.
  LineChoice (*choose)(std::string_view rest, const std::string& from);
};

constexpr LineKindRow kLineKinds[] = {
    {"stdio",
     [](std::string_view rest, const std::string& from) {
       // The prefix matches any value that begins with it, so "stdio2" arrives here with "2" left
       // over and is put together again as a device path.
       if (!rest.empty()) return Device("stdio" + std::string(rest), from);
       return Handles(0, 1, "standard input and output" + from);
     }},
    {"fd:",
     [](std::string_view rest, const std::string& from) {
       const auto fd = HandleNumber(rest);
       LineChoice choice =
           Handles(fd.value_or(-1), fd.value_or(-1),
                   "the handle " + std::string(rest) + " the BBS leaves open" + from);
       // The choice stays a kHandle with -1 for both ends, and this reason is what ProblemNow
       // returns in place of a probe of -1.
       if (!fd) choice.problem = "\"" + std::string(rest) + "\" is no handle number";
       return choice;
     }},
    {"tcp:",
     [](std::string_view rest, const std::string& from) {
       return LineChoice{.kind = LineChoice::Kind::kConnection,
                         .address = std::string(rest),
                         .what = "a TCP connection to " + std::string(rest) + from,
                         .problem = TcpAddressProblem(rest),
                         .make = MakeTcpLine};
     }},
};

// Tries the prefixes in table order. "fd:7" matches the second row, which gets "7" and describes
// the line as "the handle 7 the BBS leaves open (DALWICK_LINE=fd:7)".
LineChoice ChooseNamed(const std::string& setting) {
  const std::string from = " (DALWICK_LINE=" + setting + ")";
  for (const LineKindRow& row : kLineKinds) {
    if (setting.starts_with(row.prefix)) {
      return row.choose(std::string_view(setting).substr(row.prefix.size()), from);
    }
  }
  return Device(setting, from);
}

// Descriptor 0 is judged for reading and 1 for writing, so two one-way pipes count as a caller.
bool IsCallerOnStdio() {
  const int inFlags = fcntl(0, F_GETFL);
  const int outFlags = fcntl(1, F_GETFL);
  const HandleKind in = KindOfHandle(0), out = KindOfHandle(1);
  // A terminal on stdio is the sysop's; /dev/null or a file is no caller either.
  return inFlags >= 0 && outFlags >= 0 && in != HandleKind::kTerminal &&
         out != HandleKind::kTerminal && HandleProblem(0, HandleUse::kRead).empty() &&
         HandleProblem(1, HandleUse::kWrite).empty();
}

// DOOR32.SYS names the caller's line by its comm type and handle; hosts fill
// them loosely (comm type 0 for a caller on stdio, a handle of 0 or -1), so
// standard input and output that carry a caller stand in for a handle that
// does not.
LineChoice ChooseDoor32(const DropFileLine& dropFile) {
  const long long handle = dropFile.commHandle;
  const std::string type = "comm type " + std::to_string(dropFile.commType);
  LineChoice named;
  if (dropFile.commType == 2 || dropFile.commType == 1) {
    const bool telnet = dropFile.commType == 2;
    const std::string names = type + " names the handle " + std::to_string(handle);
    // The handle is held as a long long so that this test comes before the cast: 9999999999 is
    // refused here and not cut down to some other descriptor's number.
    if (handle < 0 || handle > INT_MAX) {
      named.what = "DOOR32.SYS's line";
      named.problem = names + ": no handle number a program can have";
    } else {
      const int fd = static_cast<int>(handle);
      // Filled in before the handle is checked, so a refused handle still comes back with its
      // number, its description and its telnet flag next to the problem.
      named = Handles(fd, fd,
                      "the " + std::string(telnet ? "socket " : "terminal ") + std::to_string(fd) +
                          " the host leaves open (DOOR32.SYS " + type +
                          (telnet ? ", telnet)" : ", serial)"));
      named.telnet = telnet;
      named.openedForTheVisit = true;
      const HandleKind kind = KindOfHandle(fd);
      std::string why = HandleProblem(fd, HandleUse::kBoth);
      // A reason from HandleProblem stands, so a closed handle reads "not open" and not "not a
      // socket". Only a handle usable both ways is then held to its comm type.
      if (why.empty() && telnet && kind != HandleKind::kTcpSocket &&
          kind != HandleKind::kUnixSocket) {
        why = "not a socket";
      }
      if (why.empty() && !telnet && kind != HandleKind::kTerminal) why = "not a terminal";
      if (why.empty()) return named;
      named.problem = names + ": " + why;
    }
  } else if (dropFile.commType != 0) {
    named.what = "DOOR32.SYS's line";
    named.problem = type + " is none of 0 (local), 1 (serial) and 2 (telnet)";
  }
  // Reached for comm type 0, an unknown type or a refused handle. When stdio carries a caller, the
  // fresh choice leaves the earlier problem and telnet flag behind.
  if (IsCallerOnStdio()) {
    return Handles(0, 1, "standard input and output (DOOR32.SYS " + type + ")");
  }
  // Only comm type 0 gets here without a problem.
  if (named.problem.empty()) named.what = "none, DOOR32.SYS says local";
  return named;
}

}  // namespace

// The two ranges cannot collide, as the lowest base address, 0x2E8, is far above 15. So 0x2F8
// gives 2, while 16 gives 0.
int ComNumber(int port) {
  if (port >= 1 && port <= kMaxCom) return port;
  switch (port) {
    case 0x3F8:
      return 1;
    case 0x2F8:
      return 2;
    case 0x3E8:
      return 3;
    case 0x2E8:
      return 4;
    default:
      return 0;
  }
}

LineSettings ReadLineSettings(const Environment& env) {
  LineSettings settings;
  settings.line = env.Get("DALWICK_LINE").value_or("");
  for (int n = 1; n <= kMaxCom; ++n) {
    settings.comDevices[n] = env.Get("DALWICK_COM" + std::to_string(n)).value_or("");
  }
  const std::string_view telnet = WordOf(env, kTelnetSetting);
  // Any other word leaves the setting at kAuto.
  if (telnet == "on") settings.telnet = TelnetSetting::kOn;
  if (telnet == "off") settings.telnet = TelnetSetting::kOff;
  return settings;
}

LineChoice ChooseLine(const LineSettings& settings, const DropFileLine& dropFile) {
  LineChoice choice;
  if (!settings.line.empty()) {
    choice = ChooseNamed(settings.line);
  } else if (dropFile.door32) {
    choice = ChooseDoor32(dropFile);
  } else if (dropFile.comPort == 0) {
    choice.what = "none, port 0 of the drop file";
  } else {
    const int com = ComNumber(dropFile.comPort);
    const std::string from = " (COM" + std::to_string(com) + " of the drop file)";
    if (com == 0) {
      // Stays a kDevice with an empty path, so the visit is not mistaken for a local one; the
      // problem set next explains it.
      choice = Device("", " (port " + std::to_string(dropFile.comPort) + " of the drop file)");
      choice.problem = "port " + std::to_string(dropFile.comPort) + " is no COM port";
    } else {
      const std::string& named = settings.comDevices[com];
      // Serial devices count from 0 and COM ports from 1, so COM2 without a DALWICK_COM2 becomes
      // /dev/ttyS1.
      choice = Device(named.empty() ? "/dev/ttyS" + std::to_string(com - 1) : named,
                      named.empty() ? from
                                    : " (DALWICK_COM" + std::to_string(com) + ", COM" +
                                          std::to_string(com) + " of the drop file)");
    }
  }
  if (choice.kind == LineChoice::Kind::kNone && choice.make == nullptr) choice.make = MakeNullLine;
  // A line already marked telnet by DOOR32.SYS needs no detection, so findTelnet stays false for
  // it. The test for off comes last because it has to override that mark too.
  if (choice.kind != LineChoice::Kind::kNone && !choice.telnet) {
    choice.telnet = settings.telnet == TelnetSetting::kOn;
    choice.findTelnet = settings.telnet == TelnetSetting::kAuto;
  }
  if (settings.telnet == TelnetSetting::kOff) choice.telnet = false;
  return choice;
}

bool KnownOnlyAtVisit(const LineChoice& choice) {
  // The host opens a connection's server for the one caller.
  if (choice.kind == LineChoice::Kind::kConnection) return choice.problem.empty();
  // A handle named by no number can be told bad now.
  if (choice.kind != LineChoice::Kind::kHandle || choice.in < 0) return false;
  if (choice.openedForTheVisit) return true;
  // The pair 0 and 1 is stdio, which the BBS sets up for the visit. "fd:0" has 0 for both ends, so
  // it counts only when it is not open now.
  return (choice.in == 0 && choice.out == 1) || fcntl(choice.in, F_GETFL) < 0;
}

std::string ProblemNow(const LineChoice& choice) {
  // Comes before any probe, because a choice with a problem may hold -1 or an empty path, and the
  // probe would give a vaguer reason.
  if (!choice.problem.empty()) return choice.problem;
  switch (choice.kind) {
    case LineChoice::Kind::kNone:
      return "";
    case LineChoice::Kind::kDevice:
      return DeviceProblemNow(choice.device);
    case LineChoice::Kind::kHandle:
      // One descriptor for both ends has to work both ways. Separate ends are judged each for its
      // own direction, and the answer names the end at fault.
      if (choice.in == choice.out) return HandleProblem(choice.in, HandleUse::kBoth);
      if (std::string why = HandleProblem(choice.in, HandleUse::kRead); !why.empty()) {
        return "standard input: " + why;
      }
      if (std::string why = HandleProblem(choice.out, HandleUse::kWrite); !why.empty()) {
        return "standard output: " + why;
      }
      return "";
    case LineChoice::Kind::kConnection:
      return "";
  }
  return "";
}

}  // namespace dalwick::platform

// Choosing the sysop's terminal: standard input and output, the process's
// terminal, or none; never a terminal that may be the caller's.
#include "platform/terminal/terminal_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include "platform/base/settings.h"
#include "platform/base/unique_fd.h"
#include "platform/line/line_choice.h"
#include "platform/terminal/remote_login.h"

namespace dalwick::platform {
namespace {

// True when the descriptor is this process's controlling terminal (what
// /dev/tty opens).
bool IsControllingTerminal(int fd) {
  if (!isatty(fd)) return false;
  const pid_t session = tcgetsid(fd);
  return session != -1 && session == getsid(0);
}

// The same terminal: the same device.
bool SameTerminal(int fd, const struct stat& line) {
  struct stat st {};
  return S_ISCHR(line.st_mode) && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) &&
         st.st_rdev == line.st_rdev;
}

// The device DALWICK_LINE names: the handle of "fd:N", or a path.
std::optional<struct stat> NamedLine(const std::string& setting) {
  struct stat st {};
  if (setting.rfind("fd:", 0) == 0) {
    const std::string number = setting.substr(3);
    if (number.empty() || number.size() > 6 ||
        number.find_first_not_of("0123456789") != std::string::npos ||
        fstat(std::stoi(number), &st) != 0) {
      return std::nullopt;
    }
    return st;
  }
  if (setting.empty() || setting == "stdio" || stat(setting.c_str(), &st) != 0) return std::nullopt;
  return st;
}

std::string TerminalName(TerminalChoice::Kind kind) {
  return kind == TerminalChoice::Kind::kStandardStreams ? "standard input's terminal"
                                                        : "the door's controlling terminal";
}

// What was refused and what that leaves out.
std::string Refusal(const TerminalChoice& choice) {
  return choice.refusedWhere + (choice.device.empty() ? "" : " " + choice.device) + " is " +
         choice.refusedSign +
         ", so it is not taken for the sysop's screen (no status rows, sysop keys, chat or shell "
         "there; dalwick attach still shows the node)";
}

}  // namespace

TerminalChoice ChooseSysopTerminal(const Environment& env, const TerminalRules& rules) {
  TerminalChoice choice;
  if (env.Get("TERM").value_or("").empty()) return choice;
  const std::string_view setting = WordOf(env, kSysopTerminalSetting);
  if (setting == "no") return choice;

  TerminalChoice::Kind kind;
  UniqueFd processTerminal;
  int fd;
  if (!rules.callerOnStdio && isatty(rules.in) && isatty(rules.out)) {
    kind = TerminalChoice::Kind::kStandardStreams;
    fd = rules.in;
  } else {
    // When the caller's own terminal is our controlling terminal (a BBS that
    // runs the door on a pty), the sysop's screen must not go to the caller.
    if (rules.callerOnStdio &&
        (IsControllingTerminal(rules.in) || IsControllingTerminal(rules.out))) {
      return choice;
    }
    processTerminal.Reset(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!processTerminal) return choice;
    kind = TerminalChoice::Kind::kProcessTerminal;
    fd = processTerminal.get();
  }
  // The caller's own line, named by the sysop, is never the sysop's screen.
  if (const std::optional<struct stat> line = NamedLine(rules.lineSetting);
      line && SameTerminal(fd, *line)) {
    return choice;
  }
  const TerminalFacts facts = ReadTerminalFacts(fd);
  choice.device = facts.device;
  // The sysop at the console (LOCAL), or the sysop's word, needs no signs.
  if (!rules.localSession && setting != "yes") {
    if (std::string sign = RemoteLoginSign(facts, env); !sign.empty()) {
      choice.refusedWhere = TerminalName(kind);
      choice.refusedSign = std::move(sign);
      return choice;
    }
  }
  choice.kind = kind;
  return choice;
}

std::string RefusalMessage(const TerminalChoice& choice, const Environment& env) {
  if (!choice.refused()) return "";
  std::string advice = RefusalAdvice(env);
  advice[0] = 'S';
  return "dalwick: " + Refusal(choice) + ". " + advice;
}

std::string RefusalAdvice(const Environment& env) {
  std::string text = "set ";
  if (ReadLineSettings(env).line != "stdio") {
    text += "DALWICK_LINE=stdio if that terminal is the caller's, or ";
  }
  return text + "DALWICK_SYSOP_TERMINAL=yes if it is the sysop's own";
}

std::string ChoiceText(const TerminalChoice& choice) {
  const std::string device = choice.device.empty() ? "" : " " + choice.device;
  if (choice.kind != TerminalChoice::Kind::kNone) return TerminalName(choice.kind) + device;
  if (!choice.refused()) return "none (no terminal, TERM unset, or DALWICK_SYSOP_TERMINAL=no)";
  return "none: " + Refusal(choice);
}

}  // namespace dalwick::platform

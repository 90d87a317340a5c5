// Signs that a terminal is a remote login's, read from /proc and utmp.
#include "platform/terminal/remote_login.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <utmpx.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>

#include "platform/base/unique_fd.h"

namespace dalwick::platform {
namespace {

// The programs that start a terminal session for someone on another machine.
constexpr std::array<std::string_view, 9> kRemoteLoginDaemons = {
    "sshd",       "sshd-session", "telnetd",     "in.telnetd", "rlogind",
    "in.rlogind", "dropbear",     "mosh-server", "utelnetd"};

// An X display on this machine (":0", ":1.0"), which terminal emulators record as the host.
bool IsLocalDisplay(std::string_view host) {
  if (host.size() < 2 || host[0] != ':') return false;
  bool digits = false;
  bool dot = false;
  for (char c : host.substr(1)) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      digits = true;
    } else if (c == '.' && digits && !dot) {
      dot = true;
      digits = false;
    } else {
      return false;
    }
  }
  return digits;
}

// A host name or address as sshd, telnetd and login record it; not the marks
// that tmux ("tmux(123).%0"), screen (":pts/3:S.0") or an X terminal put there.
bool IsNetworkHost(std::string_view host) {
  if (host.empty() || IsLocalDisplay(host)) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(".:-_%", c) != nullptr;
  });
}

// A record of this terminal's login: its process is of the terminal's
// session, or the leader's parent (sshd's session process).
bool OfThisLogin(const TerminalFacts& facts, const LoginRecord& login) {
  if (facts.sessionId > 0 && login.session == facts.sessionId) return true;
  return std::any_of(facts.session.begin(), facts.session.end(),
                     [&login](const SessionProcess& p) { return p.pid == login.pid; });
}

// The fields of /proc/PID/stat that matter here.
struct ProcessStat {
  std::string program;
  pid_t parent = 0;
  pid_t session = 0;
  unsigned long long terminal = 0;  // tty_nr, the kernel's encoding of the device number
};

std::optional<ProcessStat> ReadStat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  // The command name stands in parentheses and may hold blanks and parentheses itself.
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  ProcessStat stat;
  stat.program = text.substr(open + 1, close - open - 1);
  std::istringstream rest(text.substr(close + 1));
  char state = 0;
  pid_t group = 0;
  if (!(rest >> state >> stat.parent >> group >> stat.session >> stat.terminal)) {
    return std::nullopt;
  }
  return stat;
}

// The kernel's tty_nr for a device number: minor in bits 0-7 and 20-31, major in 8-19.
unsigned long long TtyNumber(dev_t device) {
  const unsigned long long major = ::major(device);
  const unsigned long long minor = ::minor(device);
  return (minor & 0xff) | (major << 8) | ((minor & ~0xffULL) << 12);
}

dev_t DeviceNumber(unsigned long long ttyNumber) {
  return makedev(static_cast<unsigned>((ttyNumber >> 8) & 0xfff),
                 static_cast<unsigned>((ttyNumber & 0xff) | ((ttyNumber >> 12) & 0xfff00)));
}

// The name of a terminal device: a pty's in /dev/pts, else the one in /dev.
std::string DeviceName(dev_t device) {
  for (const char* folder : {"/dev/pts", "/dev"}) {
    DIR* dir = opendir(folder);
    if (dir == nullptr) continue;
    std::string found;
    while (const dirent* entry = readdir(dir)) {
      struct stat st {};
      if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
          S_ISCHR(st.st_mode) && st.st_rdev == device) {
        found = std::string(folder) + "/" + entry->d_name;
        break;
      }
    }
    closedir(dir);
    if (!found.empty()) return found;
  }
  return "";
}

// The session whose controlling terminal `device` is: ours when it is our
// own terminal, else found among the processes that have it.
pid_t SessionOf(int fd, dev_t device) {
  if (const pid_t session = tcgetsid(fd); session > 0) return session;
  const unsigned long long wanted = TtyNumber(device);
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  pid_t found = 0;
  while (const dirent* entry = readdir(proc)) {
    if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
    const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
    const std::optional<ProcessStat> stat = ReadStat(pid);
    if (!stat || stat->terminal != wanted || stat->session <= 0) continue;
    found = stat->session;
    if (stat->session == pid) break;
  }
  closedir(proc);
  return found;
}

std::vector<SessionProcess> SessionAndParents(pid_t leader) {
  std::vector<SessionProcess> chain;
  pid_t pid = leader;
  // A bound, in case a racing exit and pid reuse ever make a loop.
  for (int depth = 0; pid > 0 && depth < 64; ++depth) {
    const std::optional<ProcessStat> stat = ReadStat(pid);
    if (!stat) break;
    chain.push_back({.pid = pid, .program = stat->program});
    if (pid == 1) break;
    pid = stat->parent;
  }
  return chain;
}

std::vector<LoginRecord> LoginsOn(const std::string& line, const std::string& loginRecords) {
  std::vector<LoginRecord> logins;
  UniqueFd file(open(loginRecords.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return logins;
  struct stat st {};
  if (fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return logins;
  utmpx record{};
  while (read(file.get(), &record, sizeof record) == static_cast<ssize_t>(sizeof record)) {
    if (record.ut_type != USER_PROCESS && record.ut_type != LOGIN_PROCESS) continue;
    const std::string recordLine(record.ut_line, strnlen(record.ut_line, sizeof record.ut_line));
    if (recordLine != line) continue;
    const std::optional<ProcessStat> process = ReadStat(record.ut_pid);
    logins.push_back({
        .pid = record.ut_pid,
        .session = process ? process->session : 0,
        .user = std::string(record.ut_user, strnlen(record.ut_user, sizeof record.ut_user)),
        .host = std::string(record.ut_host, strnlen(record.ut_host, sizeof record.ut_host)),
    });
  }
  return logins;
}

}  // namespace

std::vector<std::string> RemoteLoginSigns(const TerminalFacts& facts, const Environment& env) {
  std::vector<std::string> signs;
  if (facts.device.empty()) return signs;
  if (env.Get("SSH_TTY").value_or("") == facts.device) {
    const std::string connection = env.Get("SSH_CONNECTION").value_or("");
    const std::string from = connection.substr(0, connection.find(' '));
    signs.push_back(from.empty() ? "SSH_TTY names it" : "SSH_TTY names it, ssh from " + from);
  }
  for (const SessionProcess& process : facts.session) {
    if (std::find(kRemoteLoginDaemons.begin(), kRemoteLoginDaemons.end(), process.program) !=
        kRemoteLoginDaemons.end()) {
      signs.push_back(process.program + " started its session");
      break;
    }
  }
  for (const LoginRecord& login : facts.logins) {
    if (!OfThisLogin(facts, login) || !IsNetworkHost(login.host)) continue;
    signs.push_back(
        (login.user == ".telnet" ? "a telnet login record from " : "a login record from ") +
        login.host);
    break;
  }
  return signs;
}

std::string RemoteLoginSign(const TerminalFacts& facts, const Environment& env) {
  const std::vector<std::string> signs = RemoteLoginSigns(facts, env);
  if (signs.empty()) return "";
  std::string text = "a remote login's (";
  for (std::size_t i = 0; i < signs.size(); ++i) text += (i > 0 ? "; " : "") + signs[i];
  return text + ")";
}

const char* SystemLoginRecords() {
  return _PATH_UTMPX;
}

TerminalFacts ReadTerminalFacts(int fd, const std::string& loginRecords) {
  TerminalFacts facts;
  struct stat st {};
  if (!isatty(fd) || fstat(fd, &st) != 0) return facts;
  dev_t device = st.st_rdev;
  if (device == makedev(5, 0)) {
    // Opened as /dev/tty: the terminal is the one /proc names as ours.
    const std::optional<ProcessStat> self = ReadStat(getpid());
    if (!self || self->terminal == 0) return facts;
    device = DeviceNumber(self->terminal);
    facts.device = DeviceName(device);
  } else {
    std::array<char, 256> name{};
    if (ttyname_r(fd, name.data(), name.size()) == 0) facts.device = name.data();
  }
  if (facts.device.empty()) return facts;
  if (const pid_t leader = SessionOf(fd, device); leader > 0) {
    facts.sessionId = leader;
    facts.session = SessionAndParents(leader);
  }
  const std::string line = facts.device.rfind("/dev/", 0) == 0 ? facts.device.substr(5) : "";
  if (!line.empty()) facts.logins = LoginsOn(line, loginRecords);
  return facts;
}

}  // namespace dalwick::platform

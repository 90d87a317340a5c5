// Where the door's standard error leads, from the descriptors themselves.
#include "platform/terminal/error_output.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <initializer_list>

namespace dalwick::platform {
namespace {

// The same open file: the same inode, or for devices the same device.
bool SameFile(const struct stat& a, int fd) {
  struct stat b {};
  // A line not open yet is -1 and matches nothing, and neither does a descriptor that fstat
  // refuses.
  if (fd < 0 || fstat(fd, &b) != 0) return false;
  if ((S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) || (S_ISBLK(a.st_mode) && S_ISBLK(b.st_mode))) {
    return a.st_rdev == b.st_rdev;
  }
  // Inode numbers are unique only within one file system, so the device must match too.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool SameAsAny(const struct stat& a, std::initializer_list<int> fds) {
  for (int fd : fds) {
    if (SameFile(a, fd)) return true;
  }
  return false;
}

std::string TerminalName(int fd) {
  std::array<char, 256> name{};
  return ttyname_r(fd, name.data(), name.size()) == 0 ? name.data() : "";
}

}  // namespace

std::string ErrorOutputMayBeTheCallers(const ErrorOutput& where) {
  struct stat err {};
  if (fstat(where.err, &err) != 0) return "standard error is closed";
  if (SameAsAny(err, {where.lineIn, where.lineOut})) return "standard error is the caller's line";
  if (S_ISSOCK(err.st_mode)) {
    // This comes before the address family is looked at, because a Unix socket shared with
    // standard input or output is the caller's as well.
    if (SameAsAny(err, {where.in, where.out})) return "standard error is the caller's socket";
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // If getsockname fails, the socket counts as a network one, so doubt goes against standard
    // error.
    const bool local =
        getsockname(where.err, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        address.ss_family == AF_UNIX;
    return local ? "" : "standard error is a network socket";
  }
  if (!isatty(where.err)) return "";
  // TerminalName gives "" on failure, which must not match an empty refusedTerminal.
  if (!where.refusedTerminal.empty() && TerminalName(where.err) == where.refusedTerminal) {
    return "standard error is a remote login's terminal";
  }
  // Sharing a terminal with standard input proves nothing alone, as the sysop's own terminal does
  // so too; callerOnStdio decides.
  if (where.callerOnStdio && SameAsAny(err, {where.in, where.out})) {
    return "standard error is the caller's terminal";
  }
  return "";
}

}  // namespace dalwick::platform

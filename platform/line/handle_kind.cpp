// What an inherited handle is.
#include "platform/line/handle_kind.h"

#include <cerrno>
#include <cstring>

#include <termios.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dalwick::platform {
namespace {

// Probes descriptors and device paths and answers with a kind or a reason in words, where an empty
// string means usable. HandleProblem judges a handle for one direction or both, DeviceProblem
// insists on a terminal device, and both share one check of the file's kind. DeviceProblemNow
// opens a path and passes the descriptor to DeviceProblem. Nothing is kept between calls, and the
// one look at received data leaves the byte unread.
bool IsDevNull(const struct stat& st) {
  struct stat null {};
  return stat("/dev/null", &null) == 0 && null.st_rdev == st.st_rdev;
}

// What kind of file a descriptor is, in the words the sysop reads.
std::string FileKindProblem(int fd, const struct stat& st) {
  if (S_ISREG(st.st_mode)) return "a plain file";
  if (S_ISDIR(st.st_mode)) return "a folder";
  // A tty is a character device just as /dev/null is, so only isatty tells a usable one from the
  // rest.
  if (S_ISCHR(st.st_mode) && !isatty(fd)) {
    return IsDevNull(st) ? "/dev/null" : "a device that is no terminal (such as /dev/zero)";
  }
  if (S_ISBLK(st.st_mode)) return "a disk device";
  return "";
}

}  // namespace

std::string HandleProblem(int fd, HandleUse use) {
  const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
  if (flags < 0) return "not open";
  struct stat st {};
  if (fstat(fd, &st) != 0) return "not open";
  if (std::string kind = FileKindProblem(fd, st); !kind.empty()) return kind;
  const int mode = flags & O_ACCMODE;
  // Asked before the access mode, so a pipe's read end wanted for both directions is called a
  // pipe, not "open for reading only".
  if (use == HandleUse::kBoth && S_ISFIFO(st.st_mode)) return "a pipe, which runs one way only";
  if (use != HandleUse::kWrite && mode == O_WRONLY) return "open for writing only";
  if (use != HandleUse::kRead && mode == O_RDONLY) return "open for reading only";
  return "";
}

std::string DeviceProblem(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::strerror(errno);
  // FileKindProblem lets a FIFO pass, because a pipe can serve one direction of a handle; a device
  // has to refuse it here.
  if (S_ISFIFO(st.st_mode)) return "a FIFO, not a serial device";
  if (std::string kind = FileKindProblem(fd, st); !kind.empty()) {
    return kind + ", not a serial device";
  }
  termios modes{};
  if (tcgetattr(fd, &modes) != 0)
    return std::string("not a serial device: ") + std::strerror(errno);
  return "";
}

std::string DeviceOpenProblem(int error) {
  if (error == EACCES) return "not readable and writable by this user";
  if (error == ENOENT) return "not found";
  return std::strerror(error);
}

std::string DeviceProblemNow(const std::string& path) {
  if (path.empty()) return "no device for this port";
  // O_NONBLOCK keeps the open from waiting for a modem's carrier, and O_NOCTTY keeps the device
  // from becoming the process's controlling terminal.
  const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return DeviceOpenProblem(errno);
  std::string why = DeviceProblem(fd);
  close(fd);
  return why;
}

HandleKind KindOfHandle(int fd) {
  struct stat st {};
  if (fd < 0 || fstat(fd, &st) != 0) return HandleKind::kClosed;
  if (S_ISSOCK(st.st_mode)) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int type = 0;
    socklen_t typeLength = sizeof type;
    const bool stream =
        getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeLength) == 0 && type == SOCK_STREAM;
    // A datagram socket fails the stream test, so even an internet one ends up as kUnixSocket.
    if (stream && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        (address.ss_family == AF_INET || address.ss_family == AF_INET6)) {
      return HandleKind::kTcpSocket;
    }
    return HandleKind::kUnixSocket;
  }
  if (isatty(fd)) return HandleKind::kTerminal;
  return HandleKind::kOther;
}

bool PeerStartsWithTelnet(int fd, std::chrono::milliseconds limit) {
  pollfd p{fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&p, 1, static_cast<int>(limit.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0 || !(p.revents & POLLIN)) return false;
  unsigned char first = 0;
  ssize_t count;
  do {
    // After a hang-up poll can report input while recv returns 0, hence the test for exactly one
    // byte below. MSG_PEEK leaves that byte for the line's next reader.
    count = recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (count < 0 && errno == EINTR);
  return count == 1 && first == 0xFF;
}

}  // namespace dalwick::platform

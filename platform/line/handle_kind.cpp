// What an inherited handle is.
#include "platform/line/handle_kind.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dalwick::platform {
namespace {

bool IsPlainFileOrNull(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return true;
  if (S_ISREG(st.st_mode)) return true;
  struct stat null {};
  return S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 && null.st_rdev == st.st_rdev;
}

}  // namespace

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
    if (stream && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
        (address.ss_family == AF_INET || address.ss_family == AF_INET6)) {
      return HandleKind::kTcpSocket;
    }
    return HandleKind::kUnixSocket;
  }
  if (isatty(fd)) return HandleKind::kTerminal;
  return HandleKind::kOther;
}

Door32Line ChooseDoor32Line(int commType, int handle) {
  const HandleKind kind = KindOfHandle(handle);
  const bool socket = kind == HandleKind::kTcpSocket || kind == HandleKind::kUnixSocket;
  if (commType == 2 && handle >= 0 && socket) return {"fd:" + std::to_string(handle), true};
  if (commType == 1 && handle >= 0 && kind == HandleKind::kTerminal) {
    return {"fd:" + std::to_string(handle), false};
  }
  const int inFlags = fcntl(0, F_GETFL);
  const int outFlags = fcntl(1, F_GETFL);
  const bool readable = inFlags >= 0 && (inFlags & O_ACCMODE) != O_WRONLY;
  const bool writable = outFlags >= 0 && (outFlags & O_ACCMODE) != O_RDONLY;
  const HandleKind in = KindOfHandle(0), out = KindOfHandle(1);
  // /dev/null or a file on stdio is no caller either.
  const auto caller = [](HandleKind k) {
    return k == HandleKind::kTcpSocket || k == HandleKind::kUnixSocket || k == HandleKind::kOther;
  };
  if (readable && writable && caller(in) && caller(out) && !IsPlainFileOrNull(0) &&
      !IsPlainFileOrNull(1)) {
    return {"stdio", false};
  }
  return {};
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
    count = recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (count < 0 && errno == EINTR);
  return count == 1 && first == 0xFF;
}

}  // namespace dalwick::platform

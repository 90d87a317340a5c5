// What an inherited handle is.
#include "platform/handle_kind.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dalwick::platform {

// Sorts a descriptor by its file type and, for a socket, by type and address family, and
// separately peeks at the first byte a peer sends. The two functions share no state, and neither
// consumes input. A socket that fails one of the internet stream checks, such as a datagram one,
// counts as kUnixSocket.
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
    // MSG_PEEK leaves the byte for the next reader. A count of 0, the peer's orderly close, gives
    // false below.
    count = recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (count < 0 && errno == EINTR);
  return count == 1 && first == 0xFF;
}

}  // namespace dalwick::platform

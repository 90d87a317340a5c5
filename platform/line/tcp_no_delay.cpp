// A TCP caller's line that sends each write at once while a driver runs.
#include "platform/line/tcp_no_delay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "platform/line/handle_kind.h"

namespace dalwick::platform {

TcpNoDelay::TcpNoDelay(int fd) {
  if (KindOfHandle(fd) != HandleKind::kTcpSocket) return;
  int on = 0;
  socklen_t length = sizeof on;
  if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length) != 0 || on != 0) return;
  const int one = 1;
  if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0) changed_ = fd;
}

TcpNoDelay::~TcpNoDelay() {
  if (changed_ < 0) return;
  const int zero = 0;
  setsockopt(changed_, IPPROTO_TCP, TCP_NODELAY, &zero, sizeof zero);
}

}  // namespace dalwick::platform

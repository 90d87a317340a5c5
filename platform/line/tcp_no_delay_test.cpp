// A TCP caller's line sends each write at once while a driver runs, and the
// BBS gets its socket back as it handed it over.
#include "platform/line/tcp_no_delay.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <optional>

#include "platform/line/port_line.h"
#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

// TCP_NODELAY of `fd`; nullopt when it has none (no TCP socket).
std::optional<int> NoDelay(int fd) {
  int on = 0;
  socklen_t length = sizeof on;
  if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &length) != 0) return std::nullopt;
  return on != 0 ? 1 : 0;
}

void SetNoDelay(int fd, int on) {
  ASSERT_EQ(setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on), 0);
}

TEST(TcpNoDelay, SendsAtOnceWhileItLivesAndGivesTheSettingBack) {
  testing::FdPair tcp = testing::OpenTcpPair();
  const int socket = tcp.first.get();
  ASSERT_EQ(NoDelay(socket), 0);
  {
    TcpNoDelay atOnce(socket);
    EXPECT_EQ(NoDelay(socket), 1);
  }
  EXPECT_EQ(NoDelay(socket), 0);
  // A socket the BBS set to send at once keeps that.
  SetNoDelay(socket, 1);
  { TcpNoDelay atOnce(socket); }
  EXPECT_EQ(NoDelay(socket), 1);
  // Not a TCP socket: nothing to change, nothing fails.
  testing::FdPair local = testing::OpenSocketPair();
  { TcpNoDelay atOnce(local.first.get()); }
  { TcpNoDelay atOnce(-1); }
}

TEST(TcpNoDelay, ATcpLineSendsAtOnceOnlyWhileTheDriverRuns) {
  for (const char* telnet : {"off", "on"}) {
    SCOPED_TRACE(telnet);
    testing::FdPair tcp = testing::OpenTcpPair();
    const int socket = tcp.first.get();
    PortLine line;
    ASSERT_EQ(line.Open(ChooseLine(ReadLineSettings(MapEnvironment(
                                       {{"DALWICK_LINE", "fd:" + std::to_string(socket)},
                                        {"DALWICK_TELNET", telnet}})),
                                   {}),
                        {}),
              "");
    EXPECT_EQ(NoDelay(socket), 0);
    line.StartTransfer();
    EXPECT_EQ(NoDelay(socket), 1);
    line.EndTransfer();
    EXPECT_EQ(NoDelay(socket), 0);
  }
}

}  // namespace
}  // namespace dalwick::platform

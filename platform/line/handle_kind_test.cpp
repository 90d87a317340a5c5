// What an inherited handle is.
#include "platform/line/handle_kind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

// Checks KindOfHandle on one live descriptor of each sort, a TCP socket, a Unix socket, a pipe end
// and a pty slave, and expects kClosed for -1, refused before fstat, and for 999, which the test
// takes to be unopened.
TEST(KindOfHandle, TellsSocketsTerminalsAndPipesApart) {
  testing::FdPair tcp = testing::OpenTcpPair();
  testing::FdPair unix = testing::OpenSocketPair();
  testing::FdPair pipe = testing::OpenPipe();
  testing::PtyPair pty = testing::OpenPty();
  EXPECT_EQ(KindOfHandle(tcp.first.get()), HandleKind::kTcpSocket);
  EXPECT_EQ(KindOfHandle(unix.first.get()), HandleKind::kUnixSocket);
  EXPECT_EQ(KindOfHandle(pipe.first.get()), HandleKind::kOther);
  EXPECT_EQ(KindOfHandle(pty.slave.get()), HandleKind::kTerminal);
  EXPECT_EQ(KindOfHandle(-1), HandleKind::kClosed);
  EXPECT_EQ(KindOfHandle(999), HandleKind::kClosed);
}

}  // namespace
}  // namespace dalwick::platform

// What an inherited handle is, and the line a DOOR32.SYS names.
#include "platform/line/handle_kind.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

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

// ChooseDoor32Line in a child whose standard input and output are `stdio`
// (-1: /dev/null); the child's answer comes back through a pipe.
Door32Line ChooseInChild(int commType, int handle, int stdio) {
  testing::FdPair answer = testing::OpenPipe();
  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    dup2(stdio >= 0 ? stdio : devNull, 0);
    dup2(stdio >= 0 ? stdio : devNull, 1);
    const Door32Line line = ChooseDoor32Line(commType, handle);
    const std::string text = line.line + (line.telnet ? " telnet" : "");
    if (write(answer.second.get(), text.data(), text.size()) < 0) _exit(1);
    _exit(0);
  }
  answer.second.Reset();
  waitpid(pid, nullptr, 0);
  std::string text = testing::ReadQuiet(answer.first.get());
  Door32Line line;
  if (text.ends_with(" telnet")) {
    line.telnet = true;
    text.resize(text.size() - 7);
  }
  line.line = text;
  return line;
}

TEST(ChooseDoor32Line, TakesTheHandleOfItsKindElseStdioThatIsNoTerminalElseNone) {
  testing::FdPair socket = testing::OpenSocketPair();
  testing::FdPair stdioSocket = testing::OpenSocketPair();
  testing::FdPair pipe = testing::OpenPipe();
  testing::PtyPair pty = testing::OpenPty();
  const std::string sock = "fd:" + std::to_string(socket.first.get());
  const std::string tty = "fd:" + std::to_string(pty.slave.get());
  struct Case {
    const char* name;
    int commType, handle, stdio;
    Door32Line line;
  };
  const Case cases[] = {
      {"telnet, a socket", 2, socket.first.get(), -1, {sock, true}},
      {"telnet, a pipe is no socket: stdio",
       2,
       pipe.first.get(),
       stdioSocket.second.get(),
       {"stdio", false}},
      {"telnet, handle 0 with /dev/null", 2, 0, -1, {}},
      {"serial, a terminal", 1, pty.slave.get(), -1, {tty, false}},
      {"serial, a socket is no terminal", 1, socket.first.get(), -1, {}},
      {"local, caller on a stdio socket", 0, -1, stdioSocket.second.get(), {"stdio", false}},
      {"local, stdio is a terminal (the sysop's)", 0, -1, pty.slave.get(), {}},
      {"closed handle", 2, 999, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseInChild(c.commType, c.handle, c.stdio), c.line);
  }
}

}  // namespace
}  // namespace dalwick::platform

// The line on inherited handles, on real sockets, pipes and a pty.
#include "platform/line/fd_line.h"

#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

using namespace std::literals;
using testing::FdPair;
using testing::OpenPipe;
using testing::OpenPty;
using testing::OpenSocketPair;
using testing::ReadLine;
using testing::ReadUntil;
using testing::WaitForCarrierLoss;
using testing::WriteAll;

// The modes reach a line only through MakeRaw, which Open calls for terminals, so on sockets and
// pipes the rtsCts value changes nothing.
LineModes Settings(bool rtsCts) {
  return {.rtsCts = rtsCts, .xonXoff = true};
}

// The door's socket is `first`; the caller holds `second`.
class SocketLineTest : public ::testing::Test {
 protected:
  // Declared before the line because members are built in order and destroyed in reverse: the line
  // needs open descriptors from its constructor to its destructor.
  FdPair sockets = OpenSocketPair();
  FdLine line{sockets.first.get(), sockets.first.get()};
  int caller() const { return sockets.second.get(); }
};

TEST_F(SocketLineTest, CarriesEveryByteBothWays) {
  ASSERT_EQ(line.Open(Settings(true)), "");
  // The s suffix keeps the embedded zero byte; a plain literal converted to std::string would stop
  // there.
  const std::string toCaller =
      "Welcome\r\n\xFF\xFB\x01"
      "\0end"s;
  line.SendString(toCaller);
  EXPECT_EQ(ReadUntil(caller(), "end"), toCaller);
  // TakeByte widens through unsigned char, so 0xFF arrives as 255. As a negative value it would
  // look like "nothing read", which ReadChar turns into 0.
  WriteAll(caller(), "3\r\0\xFF"s);
  EXPECT_EQ(ReadLine(line), "3\r\0\xFF"s);
  EXPECT_EQ(line.CarrierLost(), 0);
  EXPECT_EQ(line.TransferHandles().in, sockets.first.get());
  EXPECT_EQ(line.TransferHandles().out, sockets.first.get());
}

TEST_F(SocketLineTest, ThePeerClosingIsCarrierLossAndKeepsWhatItSentLast) {
  ASSERT_EQ(line.Open(Settings(true)), "");
  WriteAll(caller(), "Y\r");
  sockets.second.Reset();
  // CheckHangUp learns of the close from poll alone and reads nothing, so the two bytes are still
  // queued in the socket.
  EXPECT_EQ(line.CarrierLost(), 1);
  EXPECT_EQ(line.WaitHandle(), -1) << "readable for ever with nothing to read";
  // Fill stops at inputEnded_, not at hungUp_, so input sent before the close can still be read
  // after the carrier is reported lost.
  EXPECT_EQ(ReadLine(line, 0ms), "Y\r");
  EXPECT_EQ(line.CarrierLost(), 1);
}

TEST_F(SocketLineTest, ASendToAClosedPeerIsDroppedWithoutDying) {
  ASSERT_EQ(line.Open(Settings(true)), "");
  sockets.second.Reset();
  // Nobody has asked for the carrier yet, so this send finds the closed peer itself, and its error
  // sets hungUp_. The second send then returns before touching the socket.
  line.SendString("goodbye");
  line.SendString("again");
  EXPECT_EQ(line.CarrierLost(), 1);
}

TEST_F(SocketLineTest, APeerThatResetsTheConnectionIsCarrierLoss) {
  // A TCP caller whose connection is reset (RST), not closed in order.
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  testing::UniqueFd listening(listener);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // The port was left 0 in bind, so the kernel picked one; connect needs the real number from
  // here.
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  testing::UniqueFd peer(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The listen backlog completes the connection, so one thread can connect first and accept
  // afterwards.
  ASSERT_EQ(connect(peer.get(), reinterpret_cast<sockaddr*>(&address), length), 0);
  testing::UniqueFd door(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
  ASSERT_GE(door.get(), 0);

  FdLine tcp{door.get(), door.get()};
  ASSERT_EQ(tcp.Open(Settings(true)), "");
  // Linger switched on with a time of zero makes close send a reset instead of an orderly end.
  linger reset{1, 0};
  ASSERT_EQ(setsockopt(peer.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
  peer.Reset();
  ASSERT_TRUE(WaitForCarrierLoss(tcp));
  tcp.SendString("into the void");
  EXPECT_EQ(tcp.WaitHandle(), -1);
}

TEST_F(SocketLineTest, ClosingThePortKeepsTheHandleAndWhatArrivesMeanwhile) {
  ASSERT_EQ(line.Open(Settings(false)), "");
  line.Close();
  EXPECT_EQ(line.WaitHandle(), -1);
  // A closed port reports no loss whatever the stream's state, unlike one whose Open failed.
  EXPECT_EQ(line.CarrierLost(), 0);
  WriteAll(caller(), "typed while closed");
  // The second Open must not attach the stream again, since Attach clears the receive buffer and
  // the hang-up state; attached_ prevents that.
  ASSERT_EQ(line.Open(Settings(false)), "");
  EXPECT_EQ(ReadLine(line), "typed while closed");
  line.SendString("ok");
  EXPECT_EQ(ReadUntil(caller(), "ok"), "ok");
  EXPECT_GE(fcntl(sockets.first.get(), F_GETFD), 0) << "the BBS's handle was closed";
}

TEST_F(SocketLineTest, FlushDiscardsEverythingTypedSoFar) {
  ASSERT_EQ(line.Open(Settings(true)), "");
  // More than one 512-byte read: after ReadChar takes one byte, up to 511 are held in the stream
  // and at least 2488 still wait in the socket. The flush has to empty both, which takes five or
  // more further reads, within its bound of 64.
  WriteAll(caller(), std::string(3000, 'x'));
  ASSERT_TRUE(testing::WaitForChar(line));
  EXPECT_EQ(line.ReadChar(), 'x');
  line.FlushInput();
  EXPECT_EQ(line.CharAvailable(), 0);
  WriteAll(caller(), "N");
  EXPECT_EQ(ReadLine(line), "N");
}

TEST_F(SocketLineTest, ALargeSendArrivesWholeThroughAFullBuffer) {
  int small = 4096;
  setsockopt(sockets.first.get(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  ASSERT_EQ(line.Open(Settings(true)), "");
  std::string big;
  // Running numbers make a lost, repeated or swapped piece visible, which a single repeated
  // character would not.
  for (int i = 0; big.size() < 300'000; ++i) big += std::to_string(i) + ";";
  big += "END";
  std::string got;
  // SendString returns only when everything is taken or the line is dead, so the caller has to
  // read in parallel. The join makes it safe to look at the result.
  std::thread reader([&] { got = ReadUntil(caller(), "END", 20s); });
  line.SendString(big);
  reader.join();
  EXPECT_TRUE(got == big) << "got " << got.size() << " of " << big.size() << " bytes";
}

TEST_F(SocketLineTest, ASendThatCannotMoveForTooLongCountsTheLineDead) {
  ASSERT_EQ(line.Open(Settings(true)), "");
  line.SetSendStallLimit(100ms);
  // The stall clock restarts whenever bytes are accepted, so the 100 ms count from the moment the
  // buffers are full. The caller's end stays open, so the loss reported below comes from the stall
  // alone.
  line.SendString(std::string(8 << 20, 'z'));  // the caller never reads
  EXPECT_EQ(line.CarrierLost(), 1);
  EXPECT_EQ(line.WaitHandle(), -1);
}

// Standard input and output as pipes, the way a BBS may run a door.
class PipeLineTest : public ::testing::Test {
 protected:
  FdPair toDoor = OpenPipe();
  FdPair fromDoor = OpenPipe();
  // The door reads one pipe and writes the other; the tests hold the opposite ends. Being no
  // sockets, they take the stream's poll, read and write paths instead of recv and send.
  FdLine line{toDoor.first.get(), fromDoor.second.get()};
};

TEST_F(PipeLineTest, CarriesBytesAndHandsThePairToTheTransfer) {
  ASSERT_EQ(line.Open(Settings(true)), "");
  line.SendString("prompt: ");
  EXPECT_EQ(ReadUntil(fromDoor.first.get(), ": "), "prompt: ");
  WriteAll(toDoor.second.get(), "2\r");
  EXPECT_EQ(ReadLine(line), "2\r");
  EXPECT_EQ(line.TransferHandles().in, toDoor.first.get());
  EXPECT_EQ(line.TransferHandles().out, fromDoor.second.get());
}

TEST_F(PipeLineTest, EitherSideClosingIsCarrierLoss) {
  struct Case {
    const char* name;
    bool closeInput;
  };
  // A closed input shows on the first polled descriptor, a closed output only on the second, which
  // CheckHangUp adds when the two handles differ.
  for (const Case& c : {Case{"input closed", true}, Case{"output closed", false}}) {
    SCOPED_TRACE(c.name);
    FdPair in = OpenPipe(), out = OpenPipe();
    FdLine pipes{in.first.get(), out.second.get()};
    ASSERT_EQ(pipes.Open(Settings(true)), "");
    EXPECT_EQ(pipes.CarrierLost(), 0);
    (c.closeInput ? in.second : out.first).Reset();
    EXPECT_EQ(pipes.CarrierLost(), 1);
    pipes.SendString("after the hang-up");  // EPIPE on a pipe: dropped, SIGPIPE ignored
    EXPECT_EQ(pipes.WaitHandle(), -1);
  }
}

TEST(FdLine, AHandleThatCannotCarryACallerIsRefusedWithTheReason) {
  FdPair socket = OpenSocketPair();
  FdPair pipe = OpenPipe();
  testing::UniqueFd null(open("/dev/null", O_RDWR | O_CLOEXEC));
  testing::UniqueFd zero(open("/dev/zero", O_RDWR | O_CLOEXEC));
  char name[] = "/tmp/dalwick-line-XXXXXX";
  testing::UniqueFd file(mkstemp(name));
  // The descriptor keeps the unnamed file alive, and nothing is left in /tmp.
  unlink(name);
  struct Case {
    const char* name;
    int in, out;
    std::string why;  // "" for a usable pair
  };
  // Equal numbers are checked once for both directions; different ones are checked input first,
  // then output. The last case therefore needs a usable input for the message to name the output
  // handle.
  const Case cases[] = {
      {"a socket", socket.first.get(), socket.first.get(), ""},
      {"a pipe each way", pipe.first.get(), pipe.second.get(), ""},
      {"not open", 1000, 1000, "handle 1000: not open"},
      {"/dev/null", null.get(), null.get(), "handle " + std::to_string(null.get()) + ": /dev/null"},
      {"/dev/zero", zero.get(), zero.get(),
       "handle " + std::to_string(zero.get()) +
           ": a device that is no terminal (such as /dev/zero)"},
      {"a plain file", file.get(), file.get(),
       "handle " + std::to_string(file.get()) + ": a plain file"},
      {"one pipe both ways", pipe.first.get(), pipe.first.get(),
       "handle " + std::to_string(pipe.first.get()) + ": a pipe, which runs one way only"},
      {"writing to a pipe's reading end", socket.first.get(), pipe.first.get(),
       "handle " + std::to_string(pipe.first.get()) + ": open for reading only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FdLine line{c.in, c.out};
    EXPECT_EQ(line.Open(Settings(true)), c.why);
    if (c.why.empty()) continue;
    // A failed Open still marks the port open, with failed_ set, which is what makes CarrierLost
    // true here.
    EXPECT_TRUE(line.CarrierLost()) << "a line that would not open has no caller";
    EXPECT_EQ(line.WaitHandle(), -1);
    line.SendString("nothing");
    EXPECT_EQ(line.ReadChar(), 0);
  }
}

TEST(FdLine, AnInheritedTerminalRunsRawAndIsGivenBackAsItWas) {
  testing::PtyPair pty = OpenPty();
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave.get(), &before), 0);
  // Without line mode at the start, the raw and restore checks below would prove nothing.
  ASSERT_TRUE(before.c_lflag & ICANON);
  {
    // The inner scope matters: the destructor restores the terminal, so it must run before the
    // modes are read again.
    FdLine line{pty.slave.get(), pty.slave.get()};
    ASSERT_EQ(line.Open(Settings(true)), "");
    termios modes{};
    tcgetattr(pty.slave.get(), &modes);
    EXPECT_FALSE(modes.c_lflag & (ICANON | ECHO));
    WriteAll(pty.master.get(), "k");  // no Enter: a raw line delivers it at once
    EXPECT_EQ(ReadLine(line), "k");
    // With output processing left on, the terminal could turn this into "\r\n".
    line.SendString("\n");
    EXPECT_EQ(ReadUntil(pty.master.get(), "\n"), "\n") << "no CR added";
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave.get(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

}  // namespace
}  // namespace dalwick::platform

// The serial device line, on a real pty: the test holds the master as the
// caller's end and the slave open the way a BBS holds its port.
#include "platform/line/serial_line.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>

#include "tests/support/process_state.h"
#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

using namespace std::literals;
using testing::OpenDescriptors;
using testing::OpenPty;
using testing::PtyPair;
using testing::ReadLine;
using testing::ReadUntil;
using testing::WaitForCarrierLoss;
using testing::WaitForChar;
using testing::WriteAll;

// The modes the session's flow control mask (bit 0 XON/XOFF, bit 1 RTS/CTS) gives.
LineModes Settings(bool, int flowControl = 0, std::int32_t speed = 0) {
  // The unnamed bool has no effect on the modes. A mask of 3 sets both kinds, since 3 & 2 and 3 &
  // 1 are both nonzero; a speed of 0 asks for no change.
  return {.rtsCts = (flowControl & 2) != 0, .xonXoff = (flowControl & 1) != 0, .speed = speed};
}

// Reads the modes through the test's own slave handle. They belong to the device and not to the
// descriptor, so this shows what the line has set.
termios ModesOf(int fd) {
  termios modes{};
  EXPECT_EQ(tcgetattr(fd, &modes), 0);
  return modes;
}

// A look without waiting. poll reports POLLHUP and POLLERR although only POLLIN is asked for;
// waiting input alone does not count as a hang-up.
bool HungUp(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR));
}

class SerialLineTest : public ::testing::Test {
 protected:
  // Declared before the line, whose constructor needs the slave path. Members go in reverse order,
  // so the line restores its modes while the pty still exists.
  PtyPair pty = OpenPty();
  SerialLine line{pty.slavePath};
};

TEST_F(SerialLineTest, OpensRawAndCarriesEveryByteUnchangedBothWays) {
  ASSERT_EQ(line.Open(Settings(true)), "");
  const termios modes = ModesOf(pty.slave.get());
  EXPECT_FALSE(modes.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(modes.c_oflag & OPOST);
  EXPECT_FALSE(modes.c_iflag & (ICRNL | INLCR | ISTRIP));
  // The character size is a field of several bits, so it is masked and compared rather than tested
  // as a flag.
  EXPECT_EQ(modes.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(modes.c_cflag & HUPCL) << "closing the port would drop DTR";
  // The modem-line query fails on a pty, and from then on the line no longer asks for DCD and
  // relies on the hang-up.
  EXPECT_EQ(line.CarrierLost(), 0) << "a pty has no DCD: carrier until it hangs up";

  // Holds what a cooked terminal would change or lose: a bare LF, high bytes and a NUL, which the
  // s suffix keeps. The final 0xFF is the mark the read stops at.
  const std::string toCaller =
      "Hello\n\r\xC9\xCD\xBB"
      "\0\xFF"s;
  line.SendString(toCaller);
  EXPECT_EQ(ReadUntil(pty.master.get(), "\xFF"), toCaller);

  const std::string fromCaller =
      "y\r\n\x08\x1B[A"
      "\0\xFE"s;
  WriteAll(pty.master.get(), fromCaller);
  EXPECT_EQ(ReadLine(line), fromCaller);
  EXPECT_EQ(line.CharAvailable(), 0);
  EXPECT_EQ(line.ReadChar(), 0) << "nothing waits";
}

TEST_F(SerialLineTest, SetsTheFlowControlAskedFor) {
  struct Case {
    int flowControl;
    bool xonXoff;
    bool rtsCts;
  };
  for (const Case& c :
       {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, true, true}}) {
    SCOPED_TRACE("flow control " + std::to_string(c.flowControl));
    ASSERT_EQ(line.Open(Settings(true, c.flowControl)), "");
    const termios modes = ModesOf(pty.slave.get());
    EXPECT_EQ((modes.c_iflag & IXON) != 0, c.xonXoff);
    EXPECT_EQ((modes.c_iflag & IXOFF) != 0, c.xonXoff);
    EXPECT_EQ((modes.c_cflag & CRTSCTS) != 0, c.rtsCts);
    // Close leaves the device and its modes alone, so the next case starts from this one's flags.
    // Going from mask 1 to mask 2, Open has to clear XON/XOFF as well as set RTS/CTS.
    line.Close();
  }
}

TEST_F(SerialLineTest, KeepsTheBbsSpeedUnlessAnotherIsAsked) {
  termios modes = ModesOf(pty.slave.get());
  cfsetispeed(&modes, B2400);
  cfsetospeed(&modes, B2400);
  // Set through the BBS's handle before the line opens, as the speed of a call already connected
  // would be.
  ASSERT_EQ(tcsetattr(pty.slave.get(), TCSANOW, &modes), 0);

  ASSERT_EQ(line.Open(Settings(true, 3, 0)), "");
  // A speed of 0 leaves the 2400 in place; the modes are read anew inside the call, so this is not
  // the value set above.
  EXPECT_EQ(cfgetospeed(&(modes = ModesOf(pty.slave.get()))), static_cast<speed_t>(B2400));
  line.Close();
  ASSERT_EQ(line.Open(Settings(true, 3, 19200)), "");
  EXPECT_EQ(cfgetospeed(&(modes = ModesOf(pty.slave.get()))), static_cast<speed_t>(B19200));
  line.Close();
  ASSERT_EQ(line.Open(Settings(true, 3, 12345)), "") << "no such speed: kept";
  // The speed kept is the one now on the device, 19200 from the open before, and not the BBS's
  // first 2400.
  EXPECT_EQ(cfgetospeed(&(modes = ModesOf(pty.slave.get()))), static_cast<speed_t>(B19200));
}

TEST_F(SerialLineTest, FlushDiscardsWhatWasTypedBefore) {
  ASSERT_EQ(line.Open(Settings(true)), "");
  WriteAll(pty.master.get(), "junk");
  ASSERT_TRUE(WaitForChar(line));
  // Taking one byte makes the line read what is waiting, so FlushInput has two places to empty:
  // its own buffer and the device's queue.
  EXPECT_EQ(line.ReadChar(), 'j');  // the rest of it now waits in the line's buffer
  WriteAll(pty.master.get(), "typed ahead");
  pollfd queued{pty.slave.get(), POLLIN, 0};
  // Polls the slave directly, since asking the line would move these bytes out of the queue and
  // into its buffer.
  ASSERT_EQ(poll(&queued, 1, 5000), 1) << "and this in the device's input queue";
  line.FlushInput();
  EXPECT_EQ(line.CharAvailable(), 0);
  // A key typed after the flush must arrive alone, with nothing of the discarded input before it.
  WriteAll(pty.master.get(), "Y");
  EXPECT_EQ(ReadLine(line), "Y");
}

TEST_F(SerialLineTest, ClosingAndReopeningKeepsTheCallAndWhatWasTypedMeanwhile) {
  ASSERT_EQ(line.Open(Settings(false)), "");
  // The BBS's own handle is not what keeps the call up.
  pty.slave.Reset();
  line.Close();
  EXPECT_EQ(line.CarrierLost(), 0) << "no port open";
  EXPECT_EQ(line.WaitHandle(), -1);
  // The line's descriptor is now the last one on the slave side. Had Close let it go, the master
  // would report a hang-up here.
  EXPECT_FALSE(HungUp(pty.master.get())) << "closing the port hung the caller up";

  WriteAll(pty.master.get(), "typed while closed");
  ASSERT_EQ(line.Open(Settings(false)), "");
  // The bytes waited in the device's input queue. Open sets the modes with TCSANOW, which leaves
  // that queue alone; a flushing change would lose them.
  EXPECT_EQ(ReadLine(line), "typed while closed");
  line.SendString("still here");
  EXPECT_EQ(ReadUntil(pty.master.get(), "here"), "still here");
  EXPECT_EQ(line.CarrierLost(), 0);
}

TEST_F(SerialLineTest, ReleaseGivesTheBbsItsModesBackWithoutHangingUp) {
  const termios before = ModesOf(pty.slave.get());
  // The device has to start in line mode, or finding ICANON set at the end would prove nothing.
  ASSERT_TRUE(before.c_lflag & ICANON);
  ASSERT_EQ(line.Open(Settings(true)), "");
  line.Close();
  line.Release();

  const termios after = ModesOf(pty.slave.get());
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_FALSE(after.c_cflag & HUPCL);
  // Release has closed the line's descriptor, but the BBS's own handle still holds the slave open,
  // so the caller stays connected.
  EXPECT_FALSE(HungUp(pty.master.get()));
  // The BBS's handle still talks to the caller.
  WriteAll(pty.slave.get(), "back at the BBS\n");
  EXPECT_NE(ReadUntil(pty.master.get(), "BBS").find("back at the BBS"), std::string::npos);
}

TEST_F(SerialLineTest, TheCallerHangingUpIsCarrierLoss) {
  ASSERT_EQ(line.Open(Settings(true)), "");
  ASSERT_NE(line.WaitHandle(), -1);
  pty.master.Reset();
  ASSERT_TRUE(WaitForCarrierLoss(line));
  // A descriptor that has hung up polls as ready at every call, so handing it out would keep a
  // waiting loop spinning.
  EXPECT_EQ(line.WaitHandle(), -1) << "a hung-up device must not wake the input loop for ever";
  EXPECT_EQ(line.CharAvailable(), 0);
  line.SendString("nobody listens");  // dropped, neither blocking nor failing
  EXPECT_EQ(line.CarrierLost(), 1);

  // The port refresh after the hang-up: the port opens, the carrier stays lost.
  line.Close();
  // Once the stream has seen the hang-up, Open leaves the modes alone and reports success; the
  // loss is told by CarrierLost only.
  EXPECT_EQ(line.Open(Settings(true)), "");
  EXPECT_EQ(line.CarrierLost(), 1);
}

TEST_F(SerialLineTest, ALargeSendWaitsForTheLineToDrainAndArrivesWhole) {
  ASSERT_EQ(line.Open(Settings(true)), "");
  std::string big;
  // Running numbers rather than one repeated byte, so that a lost or swapped stretch shows in the
  // comparison and not just in the length.
  for (int i = 0; big.size() < 200'000; ++i) big += std::to_string(i) + ",";
  big += "END";
  std::string got;
  // The reader has to run beside the send: the text is far larger than a pty's buffer, so
  // SendString waits until someone takes bytes out. The join comes before got is looked at.
  std::thread caller([&] { got = ReadUntil(pty.master.get(), "END", 20s); });
  line.SendString(big);
  caller.join();
  EXPECT_EQ(got.size(), big.size());
  EXPECT_TRUE(got == big) << "bytes lost or reordered";
}

TEST(SerialLine, ADeviceThatCannotBeOpenedIsAClearFailure) {
  struct Case {
    const char* path;
  };
  // Counted before the first try, so that each case can show that it leaves as many descriptors
  // open as there were.
  const int held = OpenDescriptors();
  // Three ways to fail: the first path does not open, /dev/null opens but is no terminal and has
  // to be closed again, and the empty path is refused before any open.
  for (const Case& c : {Case{"/dev/no-such-serial-port"}, Case{"/dev/null"}, Case{""}}) {
    SCOPED_TRACE(c.path);
    SerialLine line{c.path};
    EXPECT_NE(line.Open(Settings(true)), "");
    EXPECT_EQ(line.CarrierLost(), 1);
    line.Close();
    // Nothing of the failed try is kept, so a second Open goes to the device again and fails anew
    // instead of reporting an open line.
    EXPECT_NE(line.Open(Settings(false)), "") << "and again";
    EXPECT_EQ(line.CarrierLost(), 1) << "a line that would not open has no caller";
    EXPECT_EQ(line.WaitHandle(), -1);
    line.SendString("dropped");
    EXPECT_EQ(line.ReadChar(), 0);
    EXPECT_EQ(line.TransferHandles().in, -1);
    EXPECT_EQ(OpenDescriptors(), held) << "the failed open left a descriptor behind";
  }
}

}  // namespace
}  // namespace dalwick::platform

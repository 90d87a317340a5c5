// Which line a port opens, and the chosen lines opened for real.
#include "platform/line/port_line.h"

#include <gtest/gtest.h>
#include <termios.h>

#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

using namespace std::literals;
using testing::ReadLine;
using testing::ReadUntil;
using testing::WriteAll;

// The port is a parameter here, because the DALWICK_COM variables are chosen by its number.
LineChoice Choice(std::map<std::string, std::string, std::less<>> vars, int port) {
  return ChooseLine(ReadLineSettings(MapEnvironment(std::move(vars))), {.comPort = port});
}

// A line never opened is not a lost call: CarrierLost stays false, while the handles are -1 and
// output is dropped.
TEST(PortLine, BeforeAnyOpenThereIsNoLine) {
  PortLine line;
  line.SendString("dropped");
  EXPECT_FALSE(line.CarrierLost());
  EXPECT_FALSE(line.CharAvailable());
  EXPECT_EQ(line.WaitHandle(), -1);
  EXPECT_EQ(line.StartTransfer().in, -1);
}

TEST(PortLine, OpensTheDeviceNamedByTheLineSetting) {
  testing::PtyPair pty = testing::OpenPty();
  PortLine line;
  ASSERT_EQ(line.Open(Choice({{"DALWICK_LINE", pty.slavePath}}, 1), {}), "");
  line.SendString("ANSI?\x1B[6n");
  line.Flush();
  EXPECT_EQ(ReadUntil(pty.master.get(), "6n"), "ANSI?\x1B[6n");
  WriteAll(pty.master.get(), "\x1B[1;1R");
  EXPECT_EQ(ReadLine(line), "\x1B[1;1R");
  // On a plain device the protocol driver runs on the very descriptor the input loop waits on.
  EXPECT_EQ(line.StartTransfer().in, line.WaitHandle());
  line.EndTransfer();
  // Closing the master hangs the pty up even though the test still holds the slave; for a device
  // without DCD this is the one sign of a lost carrier.
  pty.master.Reset();
  EXPECT_TRUE(testing::WaitForCarrierLoss(line));
}

TEST(PortLine, OpensTheDeviceOfTheComPort) {
  testing::PtyPair pty = testing::OpenPty();
  PortLine line;
  ASSERT_EQ(line.Open(Choice({{"DALWICK_COM3", pty.slavePath}}, 3), {}), "");
  EXPECT_FALSE(line.CarrierLost());
  line.SendString("COM3");
  line.Flush();
  EXPECT_EQ(ReadUntil(pty.master.get(), "COM3"), "COM3");
}

TEST(PortLine, ReleaseGivesTheDeviceBackToTheBbs) {
  testing::PtyPair pty = testing::OpenPty();
  PortLine line;
  const LineChoice choice = Choice({{"DALWICK_LINE", pty.slavePath}}, 1);
  ASSERT_EQ(line.Open(choice, {}), "");
  termios modes{};
  ASSERT_EQ(tcgetattr(pty.slave.get(), &modes), 0);
  // Makes sure that Open really took the device out of line mode; without this the check after
  // Release would pass even if nothing had been restored.
  ASSERT_FALSE(modes.c_lflag & ICANON);
  line.Close();
  // Close alone leaves the device open in raw mode. Release is the step that puts the old modes
  // back and lets the descriptor go.
  line.Release();
  ASSERT_EQ(tcgetattr(pty.slave.get(), &modes), 0);
  EXPECT_TRUE(modes.c_lflag & ICANON);
  // The one mode not put back as it was: with HUPCL set, the last close of the device would drop
  // DTR and end the call.
  EXPECT_FALSE(modes.c_cflag & HUPCL);
  EXPECT_EQ(line.WaitHandle(), -1);
  EXPECT_EQ(line.StartTransfer().in, -1);
  ASSERT_EQ(line.Open(choice, {}), "") << "and it opens again";
  line.SendString("again");
  line.Flush();
  EXPECT_EQ(ReadUntil(pty.master.get(), "again"), "again");
}

TEST(PortLine, ReopeningTheSamePortKeepsTheLine) {
  testing::FdPair sockets = testing::OpenSocketPair();
  PortLine line;
  const LineChoice choice =
      Choice({{"DALWICK_LINE", "fd:" + std::to_string(sockets.first.get())}}, 2);
  ASSERT_EQ(line.Open(choice, {}), "");
  WriteAll(sockets.second.get(), "a");
  // By now the line has seen "a", while "b" is written just before the close. The reopen has to
  // keep both, and in that order.
  ASSERT_TRUE(testing::WaitForChar(line));
  WriteAll(sockets.second.get(), "b");
  line.Close();
  ASSERT_EQ(line.Open(choice, {}), "");
  EXPECT_EQ(ReadLine(line), "ab") << "what the line held across the reopen was lost";
}

TEST(PortLine, WhatTheLineHasReadBeforeATransferIsTheDriversFirstInput) {
  // The filter sits between socket and driver only when telnet is on, so the handover is checked
  // with and without it.
  for (const char* telnet : {"off", "on"}) {
    SCOPED_TRACE(telnet);
    testing::FdPair sockets = testing::OpenSocketPair();
    PortLine line;
    ASSERT_EQ(line.Open(Choice({{"DALWICK_LINE", "fd:" + std::to_string(sockets.first.get())},
                                {"DALWICK_TELNET", telnet}},
                               1),
                        {}),
              "");
    testing::ReadQuiet(sockets.second.get(), 50ms);  // the telnet offers
    // The receiver's first frame arrives as the door looks for a hang-up,
    // which reads it off the socket.
    WriteAll(sockets.second.get(),
             "**\x18"
             "B0100000023be50\r");
    ASSERT_TRUE(testing::WaitForChar(line));
    // The frame is no longer in the socket, so a driver that merely inherited the descriptor would
    // miss it. StartTransfer has to put the held bytes ahead of what comes next.
    const ChildHandles driver = line.StartTransfer();
    EXPECT_EQ(ReadUntil(driver.in, "50\r"),
              "**\x18"
              "B0100000023be50\r");
    line.EndTransfer();
  }
}

TEST(PortLine, ALineThatCannotBeOpenedIsAClearFailure) {
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> vars;
    int port;
    // The whole message is compared, so a change of wording in the line code has to be made here
    // too.
    std::string why;
  };
  const Case cases[] = {
      {"missing device", {{"DALWICK_LINE", "/dev/no-such-modem"}}, 1, "not found"},
      {"missing COM device", {{"DALWICK_COM1", "/dev/no-such-modem"}}, 1, "not found"},
      {"/dev/null", {{"DALWICK_LINE", "/dev/null"}}, 1, "/dev/null, not a serial device"},
      {"no COM port", {}, 99, "port 99 is no COM port"},
      {"handle not open", {{"DALWICK_LINE", "fd:999"}}, 1, "handle 999: not open"},
      {"bad handle", {{"DALWICK_LINE", "fd:many"}}, 1, "\"many\" is no handle number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortLine line;
    EXPECT_EQ(line.Open(Choice(c.vars, c.port), {}), c.why);
    // A failed open still counts as an open port, one without a caller, so a door that ignores the
    // message sees the carrier gone.
    EXPECT_TRUE(line.CarrierLost()) << "a line that would not open has no caller";
    EXPECT_EQ(line.WaitHandle(), -1);
    line.SendString("dropped");
    line.Close();
    // Close clears the failure as well, which brings the line back to the state it had before any
    // open.
    EXPECT_FALSE(line.CarrierLost()) << "no port open";
  }
}

}  // namespace
}  // namespace dalwick::platform

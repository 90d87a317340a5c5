// Which line a port opens, and the chosen lines opened for real.
#include "platform/line/port_line.h"

#include <gtest/gtest.h>
#include <termios.h>

#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

using namespace std::literals;
using Kind = LineChoice::Kind;
using testing::ReadLine;
using testing::ReadUntil;
using testing::WriteAll;

PortSettings Settings(int port, bool useFossil) {
  PortSettings settings;
  settings.port = port;
  settings.ioWord = 7;
  settings.useFossil = useFossil;
  return settings;
}

TEST(PortLine, ChoosesTheLineFromTheSettings) {
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> vars;
    int port;
    Kind kind;
    std::string device;
    int in, out;
    bool error;
  };
  const Case cases[] = {
      {"COM1", {}, 1, Kind::kDevice, "/dev/ttyS0", -1, -1, false},
      {"COM15", {}, 15, Kind::kDevice, "/dev/ttyS14", -1, -1, false},
      {"UART base of COM2", {}, 0x2F8, Kind::kDevice, "/dev/ttyS1", -1, -1, false},
      {"UART base of COM4", {}, 0x2E8, Kind::kDevice, "/dev/ttyS3", -1, -1, false},
      {"no COM port", {}, 16, Kind::kDevice, "", -1, -1, true},
      {"port 0 does nothing", {}, 0, Kind::kNone, "", -1, -1, false},
      {"named device",
       {{"DALWICK_COM2", "/dev/ttyUSB0"}},
       2,
       Kind::kDevice,
       "/dev/ttyUSB0",
       -1,
       -1,
       false},
      {"other port unnamed",
       {{"DALWICK_COM2", "/dev/ttyUSB0"}},
       1,
       Kind::kDevice,
       "/dev/ttyS0",
       -1,
       -1,
       false},
      {"empty line setting", {{"DALWICK_LINE", ""}}, 3, Kind::kDevice, "/dev/ttyS2", -1, -1, false},
      {"stdio", {{"DALWICK_LINE", "stdio"}}, 1, Kind::kHandle, "", 0, 1, false},
      {"stdio ignores the port", {{"DALWICK_LINE", "stdio"}}, 0, Kind::kHandle, "", 0, 1, false},
      {"handle", {{"DALWICK_LINE", "fd:7"}}, 2, Kind::kHandle, "", 7, 7, false},
      {"handle 0", {{"DALWICK_LINE", "fd:0"}}, 2, Kind::kHandle, "", 0, 0, false},
      {"handle not a number", {{"DALWICK_LINE", "fd:x7"}}, 2, Kind::kHandle, "", -1, -1, true},
      {"handle negative", {{"DALWICK_LINE", "fd:-3"}}, 2, Kind::kHandle, "", -1, -1, true},
      {"handle missing", {{"DALWICK_LINE", "fd:"}}, 2, Kind::kHandle, "", -1, -1, true},
      {"device path",
       {{"DALWICK_LINE", "/dev/pts/5"}, {"DALWICK_COM1", "/dev/ttyUSB1"}},
       1,
       Kind::kDevice,
       "/dev/pts/5",
       -1,
       -1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortLine line{MapEnvironment(c.vars)};
    const LineChoice choice = line.Choose(c.port);
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.device, c.device);
    EXPECT_EQ(choice.in, c.in);
    EXPECT_EQ(choice.out, c.out);
    EXPECT_EQ(!choice.error.empty(), c.error) << choice.error;
  }
}

TEST(PortLine, BeforeAnyOpenThereIsNoLine) {
  PortLine line{MapEnvironment()};
  line.SendString("dropped");
  EXPECT_EQ(line.CarrierLost(), 0);
  EXPECT_EQ(line.CharAvailable(), 0);
  EXPECT_EQ(line.WaitHandle(), -1);
  EXPECT_EQ(line.TransferHandles().in, -1);
}

TEST(PortLine, OpensTheDeviceNamedByTheLineSetting) {
  testing::PtyPair pty = testing::OpenPty();
  auto line = MakeCallerLine(MapEnvironment({{"DALWICK_LINE", pty.slavePath}}));
  ASSERT_EQ(line->OpenPort(Settings(1, true)), kFossilSignature);
  line->SendString("ANSI?\x1B[6n");
  line->Flush();
  EXPECT_EQ(ReadUntil(pty.master.get(), "6n"), "ANSI?\x1B[6n");
  WriteAll(pty.master.get(), "\x1B[1;1R");
  EXPECT_EQ(ReadLine(*line), "\x1B[1;1R");
  EXPECT_EQ(line->TransferHandles().in, line->WaitHandle());
  pty.master.Reset();
  EXPECT_TRUE(testing::WaitForCarrierLoss(*line));
}

TEST(PortLine, OpensTheDeviceOfTheComPort) {
  testing::PtyPair pty = testing::OpenPty();
  PortLine line{MapEnvironment({{"DALWICK_COM3", pty.slavePath}})};
  ASSERT_EQ(line.OpenPort(Settings(3, false)), 7) << line.failure();
  EXPECT_EQ(line.CarrierLost(), 0);
  line.SendString("COM3");
  line.Flush();
  EXPECT_EQ(ReadUntil(pty.master.get(), "COM3"), "COM3");
}

TEST(PortLine, ReleaseGivesTheDeviceBackToTheBbs) {
  testing::PtyPair pty = testing::OpenPty();
  PortLine line{MapEnvironment({{"DALWICK_LINE", pty.slavePath}})};
  ASSERT_EQ(line.OpenPort(Settings(1, true)), kFossilSignature);
  termios modes{};
  ASSERT_EQ(tcgetattr(pty.slave.get(), &modes), 0);
  ASSERT_FALSE(modes.c_lflag & ICANON);
  line.ClosePort();
  line.Release();
  ASSERT_EQ(tcgetattr(pty.slave.get(), &modes), 0);
  EXPECT_TRUE(modes.c_lflag & ICANON);
  EXPECT_FALSE(modes.c_cflag & HUPCL);
  EXPECT_EQ(line.WaitHandle(), -1);
  EXPECT_EQ(line.TransferHandles().in, -1);
  ASSERT_EQ(line.OpenPort(Settings(1, true)), kFossilSignature) << "and it opens again";
  line.SendString("again");
  line.Flush();
  EXPECT_EQ(ReadUntil(pty.master.get(), "again"), "again");
}

TEST(PortLine, ReopeningTheSamePortKeepsTheLine) {
  testing::FdPair sockets = testing::OpenSocketPair();
  PortLine line{MapEnvironment({{"DALWICK_LINE", "fd:" + std::to_string(sockets.first.get())}})};
  ASSERT_EQ(line.OpenPort(Settings(2, true)), kFossilSignature);
  WriteAll(sockets.second.get(), "a");
  ASSERT_TRUE(testing::WaitForChar(line));
  WriteAll(sockets.second.get(), "b");
  line.ClosePort();
  ASSERT_EQ(line.OpenPort(Settings(2, true)), kFossilSignature);
  EXPECT_EQ(ReadLine(line), "ab") << "what the line held across the reopen was lost";
}

TEST(PortLine, ALineThatCannotBeOpenedIsAClearFailure) {
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> vars;
    int port;
  };
  const Case cases[] = {
      {"missing device", {{"DALWICK_LINE", "/dev/no-such-modem"}}, 1},
      {"missing COM device", {{"DALWICK_COM1", "/dev/no-such-modem"}}, 1},
      {"no COM port", {}, 99},
      {"handle not open", {{"DALWICK_LINE", "fd:999"}}, 1},
      {"bad handle", {{"DALWICK_LINE", "fd:many"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PortLine line{MapEnvironment(c.vars)};
    EXPECT_NE(line.OpenPort(Settings(c.port, true)), kFossilSignature);
    EXPECT_FALSE(line.failure().empty());
    line.ClosePort();
    EXPECT_EQ(line.OpenPort(Settings(c.port, false)), 7);
    EXPECT_EQ(line.CarrierLost(), 1) << "the UART mode shows the failure as carrier loss";
    EXPECT_EQ(line.WaitHandle(), -1);
    line.SendString("dropped");
    line.ClosePort();
    EXPECT_EQ(line.CarrierLost(), 0) << "no port open";
  }
}

}  // namespace
}  // namespace dalwick::platform

// A real Zmodem send from the door's serial line (a pty) through the DSZ
// adapter, as the door runs it: sz to the caller's rz, every byte value.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <stdlib.h>

#include "platform/line/serial_line.h"
#include "platform/process/process.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;

TEST(ZmodemOnTheSerialLine, ASendThroughTheAdapterArrivesWholeAndLeavesTheLineOpen) {
  std::string dirTemplate = (fs::temp_directory_path() / "dalwick-zmodem-XXXXXX").string();
  ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
  const fs::path dir = dirTemplate;
  fs::create_directory(dir / "in");
  // Every byte value, XON, XOFF and Zmodem's own escape among them.
  std::string payload;
  for (int i = 0; i < 120'000; ++i) payload += static_cast<char>((i * 7 + i / 256) & 0xFF);
  std::ofstream(dir / "KEY.ZIP", std::ios::binary) << payload;

  PtyPair pty = OpenPty();
  platform::SerialLine line{pty.slavePath};
  ASSERT_EQ(line.Open({.rtsCts = true, .xonXoff = true}), "");

  // The caller's rz talks to the pty through a relay, as a terminal program
  // does: on the pty master itself its closing flush could lose its last ACK.
  FdPair relay = OpenSocketPair();
  int received = -1;
  std::thread caller([&] {
    platform::PosixProcessRunner callerSide;
    received = callerSide.Run(
        {"timeout", "60", "sh", "-c", "cd \"$1\" && exec rz -q -y", "sh", (dir / "in").string()},
        {relay.second.get(), relay.second.get()});
    relay.second.Reset();
  });
  bool relayed = false;
  std::thread relaying([&] {
    relayed = RelayUntilClosed(pty.master.get(), relay.first.get(), std::chrono::seconds(60));
  });
  platform::PosixProcessRunner runner;
  const int sent = runner.Run({BinDir() + "/dszlrz", "port", "1", "sz", (dir / "KEY.ZIP").string()},
                              line.TransferHandles());
  caller.join();
  relaying.join();
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(received, 0);
  EXPECT_TRUE(relayed);
  std::ifstream got(dir / "in" / "KEY.ZIP", std::ios::binary);
  const std::string arrived((std::istreambuf_iterator<char>(got)),
                            std::istreambuf_iterator<char>());
  EXPECT_TRUE(arrived == payload) << arrived.size() << " of " << payload.size() << " bytes";
  // The door's line is as it was: still open, still carrying bytes.
  line.SendString("back in the door");
  EXPECT_EQ(ReadUntil(pty.master.get(), "door"), "back in the door");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dalwick::testing

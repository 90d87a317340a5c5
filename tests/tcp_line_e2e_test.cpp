// The built door on DALWICK_LINE=tcp:HOST:PORT: it connects to a server the
// host opened for one caller (the test's listener), finds telnet on the
// connection, and a whole visit with a Zmodem transfer goes through it; a
// server that is not there is one line on standard error and exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/line/telnet_filter.h"
#include "platform/line/transfer_relay.h"
#include "tests/door_end_to_end.h"
#include "tests/support/listener.h"

namespace dalwick::testing {
namespace {

class TcpLineEndToEnd : public ::testing::Test, public DoorVisit {};

TEST_F(TcpLineEndToEnd, AWholeVisitThroughTheHostsServerDeliversAFileRichIn0xFF) {
  // The flagged file holds 0xFF doubled and alone, CR NUL and the protocols'
  // own control bytes.
  for (std::size_t i = 0; i + 8 < key_.size(); i += 61) {
    key_.replace(i, 8, "\xFF\xFF\r\0\x18\xFF\x13\xFF", 8);
  }
  WriteFile(dir_ / "KEY.BIN", key_);
  Listener server;
  const std::string line = "tcp:127.0.0.1:" + std::to_string(server.port());
  Start({"DALWICK_LINE=" + line, "DALWICK_DETECT=off"}, {});
  UniqueFd connection = server.Accept();
  ASSERT_GE(connection.get(), 0) << "the door did not connect";
  // The caller's telnet client opens with a negotiation, as telnet clients
  // do, and the door finds telnet by it (DALWICK_TELNET is left on auto).
  using namespace platform::telnet;
  WriteAll(connection.get(), std::string{char(kIac), char(kDo), char(kSuppressGoAhead)});
  platform::TelnetFilter client;
  platform::TransferRelay relay(connection.get(), connection.get(), client);
  caller_ = relay.driverHandles().in;
  DeliverWith("3");
  EXPECT_TRUE(client.sawCommand()) << "the door spoke no telnet";
  EXPECT_TRUE(client.receivesBinary()) << "the door offered no binary transmission";
}

TEST_F(TcpLineEndToEnd, AServerThatIsNotThereIsOneLineOnStandardErrorAndExitOne) {
  Listener gone;
  const std::string address = "127.0.0.1:" + std::to_string(gone.port());
  gone.Close();
  captureErrors_ = true;
  Start({"DALWICK_LINE=tcp:" + address, "DALWICK_DETECT=off"}, {});
  EXPECT_EQ(door_->Wait(), 1);
  EXPECT_EQ(ReadFile(dir_ / "door.err"),
            "dalwick: caller's line: a TCP connection to " + address + " (DALWICK_LINE=tcp:" +
                address + "): cannot connect to " + address + ": Connection refused\n");
  EXPECT_EQ(ReadFile(dir_ / "DOOR.SYS"), LinuxBbsDoorSys()) << "nothing to write back";
}

}  // namespace
}  // namespace dalwick::testing

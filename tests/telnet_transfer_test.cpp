// Xmodem, Ymodem and Zmodem over a telnet line: lrzsz's sender behind the
// door's telnet relay, the caller's receiver behind a telnet filter of the
// caller's own, and a file of the bytes telnet and the protocols care about.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/line/telnet_filter.h"
#include "platform/line/transfer_relay.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using platform::TelnetFilter;
using platform::TransferRelay;

// Starts argv in `cwd` on `fd` as standard input and output.
pid_t Start(const std::vector<std::string>& argv, int fd, const fs::path& cwd) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    dup2(fd, 0);
    dup2(fd, 1);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Random bytes, with runs of what telnet changes (0xFF, CR NUL, CR LF) and
// what the protocols escape (CAN, XON, XOFF); a whole number of 128-byte
// blocks, so that Xmodem's padding of the last block does not apply.
std::string HostileBytes(std::size_t blocks) {
  std::mt19937 random(1993);
  std::string bytes;
  const std::string specials[] = {"\xFF", "\xFF\xFF", "\r",   std::string("\r\0", 2), "\r\n",
                                  "\x18", "\x11",     "\x13", "\xFF\xFB\x01"};
  while (bytes.size() < blocks * 128) {
    if (random() % 4 == 0) {
      bytes += specials[random() % std::size(specials)];
    } else {
      bytes += static_cast<char>(random() & 0xFF);
    }
  }
  bytes.resize(blocks * 128);
  return bytes;
}

// The two ends of a telnet connection after their negotiation.
void Negotiate(TelnetFilter& door, TelnetFilter& caller, bool binary) {
  door.Offers();
  if (!binary) return;
  using namespace platform::telnet;
  door.Receive(
      std::string{char(kIac), char(kDo), char(kBinary), char(kIac), char(kWill), char(kBinary)});
  caller.Receive(
      std::string{char(kIac), char(kWill), char(kBinary), char(kIac), char(kDo), char(kBinary)});
}

class TelnetTransfer : public ::testing::Test {
 protected:
  TelnetTransfer() {
    char pattern[] = "/tmp/dalwick-telnet-XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_directory(dir_ / "caller");
  }
  ~TelnetTransfer() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(TelnetTransfer, EveryProtocolDeliversTheFileByteIdentical) {
  struct Case {
    const char* name;
    std::vector<std::string> sender;
    std::vector<std::string> receiver;
    bool binary;
  };
  const Case cases[] = {
      {"Zmodem, binary", {"sz", "-q", "KEY.BIN"}, {"rz", "-q"}, true},
      {"Zmodem, NVT (client refused binary)", {"sz", "-q", "KEY.BIN"}, {"rz", "-q"}, false},
      {"Ymodem", {"sb", "-q", "KEY.BIN"}, {"rb", "-q"}, true},
      {"Xmodem", {"sx", "-q", "KEY.BIN"}, {"rx", "-q", "KEY.BIN"}, true},
  };
  const std::string bytes = HostileBytes(1200);
  std::ofstream(dir_ / "KEY.BIN", std::ios::binary) << bytes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir_ / "caller" / "KEY.BIN");
    FdPair tcp = OpenTcpPair();
    TelnetFilter doorFilter, callerFilter;
    Negotiate(doorFilter, callerFilter, c.binary);
    {
      TransferRelay door(tcp.first.get(), tcp.first.get(), doorFilter);
      TransferRelay caller(tcp.second.get(), tcp.second.get(), callerFilter);
      const pid_t receiver = Start(c.receiver, caller.driverHandles().in, dir_ / "caller");
      const pid_t sender = Start(c.sender, door.driverHandles().in, dir_);
      EXPECT_EQ(Wait(sender), 0);
      door.Finish();
      EXPECT_EQ(Wait(receiver), 0);
      caller.Finish();
    }
    const std::string got = ReadFile(dir_ / "caller" / "KEY.BIN");
    EXPECT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(got == bytes) << "the file arrived changed";
  }
}

}  // namespace
}  // namespace dalwick::testing

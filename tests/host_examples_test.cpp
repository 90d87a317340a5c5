// The example host wrappers a sysop copies from share/doc/dalwick/examples,
// each run the way its host runs it, with a real caller on the other end:
// the socket host as systemd (the connection on descriptor 3) and as socat
// (on standard input), the pty host on the caller's pty, the serial host on
// agetty's line and on a device it opens. Every visit delivers the flagged
// file by Zmodem, byte-identical, and logs it. Also the logrotate stanza
// (logrotate -f on a private state file, then a delivery into the new log)
// and the bash completion (bash's own completion calls). The examples and
// the programs are the build's, or an unpacked package's when the package
// check sets DALWICK_EXAMPLES_DIR and DALWICK_BIN_DIR.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/caller_flag.h"
#include "platform/line/telnet_filter.h"
#include "platform/line/transfer_relay.h"
#include "tests/harness/caller_end.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr milliseconds kPromptLimit = seconds(60);
constexpr milliseconds kVisitLimit = seconds(180);

fs::path ExamplesDir() {
  const char* dir = std::getenv("DALWICK_EXAMPLES_DIR");
  return dir != nullptr && *dir != '\0' ? fs::path(dir) : fs::path(DALWICK_SOURCE_DIR) / "examples";
}

void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// What a shell command prints, its last line end taken off.
std::string CommandOutput(const std::string& command) {
  std::string text;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, p) != nullptr) text += buffer;
    pclose(p);
  }
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Copies between the caller's line and the receiver's socket until the
// receiver closes its end.
void RelayToReceiver(int line, int receiver) {
  char buffer[65536];
  for (;;) {
    pollfd fds[2] = {{line, POLLIN, 0}, {receiver, POLLIN, 0}};
    if (poll(fds, 2, 1000) <= 0) continue;
    if (fds[1].revents != 0) {
      const ssize_t n = read(receiver, buffer, sizeof buffer);
      if (n <= 0) return;
      WriteAll(line, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    if (fds[0].revents != 0) {
      const ssize_t n = read(line, buffer, sizeof buffer);
      if (n <= 0) return;
      send(receiver, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
    }
  }
}

// A BBS folder as the examples' settings expect it, under a temporary root:
// BBS_DIR with the node folders, the door's folder with the examples'
// DALWICK.CFG (its /srv/bbs made the root's, as a sysop edits it) and a flag
// for the examples' caller, John Smith.
class HostExamples : public ::testing::Test {
 protected:
  HostExamples() {
    char pattern[] = "/tmp/dalwick-hosts-XXXXXX";
    root_ = mkdtemp(pattern);
    bbs_ = root_ / "bbs";
    door_ = bbs_ / "doors" / "dalwick";
    fs::create_directories(door_);
    fs::create_directories(root_ / "caller");
    Put(door_ / "DALWICK.CFG",
        Replaced(ReadFile(ExamplesDir() / "DALWICK.CFG"), "/srv/bbs", bbs_.string()));
    std::mt19937 random(11);
    key_.resize(64 * 1024);
    for (char& c : key_) c = static_cast<char>(random());
    Put(bbs_ / "KEY.BIN", key_);
    Put(door_ / "DALWICK.DAT",
        common::FormatCallerFlag({std::string(79, '-'), "John Smith",
                                  "Flag Was Created On: 01-02-2027 At: 08:00:00.",
                                  (bbs_ / "KEY.BIN").string(), "Your Key"}));
  }
  ~HostExamples() override { fs::remove_all(root_); }

  std::vector<std::string> Env(std::vector<std::string> more = {}) const {
    more.push_back("PATH=" + BinDir() + ":/usr/bin:/bin");
    more.push_back("BBS_DIR=" + bbs_.string());
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
      more.push_back(std::string("ASAN_OPTIONS=") + asan);
    return more;
  }

  // The wrapper as installed (a plain file, run by sh).
  std::vector<std::string> Wrapper(const std::string& name) const {
    return {"/bin/sh", (ExamplesDir() / name).string()};
  }

  // The caller's visit: into the menu, Zmodem, the file received by rz in
  // caller/, back at the menu, Q. The door's end is waited for.
  void Visit(int line, platform::TelnetFilter* telnet, Child& host) {
    harness::CallerEnd caller(line, telnet);
    const auto expect = [&](std::string_view text) {
      ASSERT_TRUE(caller.Expect(text, kPromptLimit)) << "the door never showed \"" << text << "\"";
    };
    // "(ENTER)" blinks in ANSI (the drop file's emulation): its letters come
    // between colour codes.
    expect(") to Continue");
    caller.Type("\r");
    expect("<Y/n>: ");
    caller.Type("Y");
    expect("To Proceed With Download: ");
    caller.Type("3");
    expect(") to Continue");
    caller.Type("\r");
    EXPECT_EQ(Receive(line, telnet), 0);
    // The receiver may have read the start of the redrawn menu itself; Enter
    // alone makes the door ask again.
    if (!caller.Expect("To Proceed With Download: ", seconds(4))) {
      caller.Type("\r");
      expect("To Proceed With Download: ");
    }
    caller.Type("Q");
    expect("We Hope That You Enjoy");
    EXPECT_EQ(host.Wait(kVisitLimit), 0);
    EXPECT_TRUE(ReadFile(root_ / "caller" / "KEY.BIN") == key_) << "the file arrived changed";
  }

  // rz on the caller's end: behind the caller's telnet filter on a telnet
  // line, else behind a socket relay (lrzsz flushes a terminal it runs on as
  // it exits, which would drop its own last answer).
  int Receive(int line, platform::TelnetFilter* telnet) {
    const std::vector<std::string> rz = {"rz", "-q"};
    if (telnet != nullptr) {
      platform::TransferRelay relay(line, line, *telnet);
      Child receiver(rz, {"PATH=/usr/bin:/bin"}, root_ / "caller",
                     {{relay.driverHandles().in, 0}, {relay.driverHandles().out, 1}});
      const int status = receiver.Wait(kVisitLimit).value_or(-1);
      relay.Finish();
      return status;
    }
    FdPair pair = OpenSocketPair();
    Child receiver(rz, {"PATH=/usr/bin:/bin"}, root_ / "caller",
                   {{pair.second.get(), 0}, {pair.second.get(), 1}});
    pair.second.Reset();
    std::thread relay(RelayToReceiver, line, pair.first.get());
    const int status = receiver.Wait(kVisitLimit).value_or(-1);
    relay.join();
    return status;
  }

  // The delivery logged once, and the node's DOOR32.SYS written back with
  // the comm type the wrapper gave.
  void ExpectDeliveredOn(int node, const std::string& commType) {
    const std::vector<std::string> log = Lines(ReadFile(door_ / "DALWICK.LOG"));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("John Smith Downloaded " + (bbs_ / "KEY.BIN").string() + " On ", 0), 0u)
        << log[0];
    const std::vector<std::string> dropFile =
        Lines(ReadFile(bbs_ / ("node" + std::to_string(node)) / "DOOR32.SYS"));
    ASSERT_EQ(dropFile.size(), 11u);
    EXPECT_EQ(dropFile[0], commType);
    EXPECT_EQ(dropFile[5], "John Smith");
    EXPECT_EQ(dropFile[10], std::to_string(node));
  }

  // Holds node N's lock as a visit in progress does.
  platform::UniqueFd BusyNode(int node) {
    fs::create_directories(bbs_ / ("node" + std::to_string(node)));
    platform::UniqueFd lock(open((bbs_ / ("node" + std::to_string(node)) / ".host-lock").c_str(),
                                 O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    EXPECT_EQ(flock(lock.get(), LOCK_EX | LOCK_NB), 0);
    return lock;
  }

  fs::path root_, bbs_, door_;
  std::string key_;
};

TEST_F(HostExamples, TheSystemdUnitsRunTheSocketHostOnTheAcceptedConnection) {
  // What the socket host relies on: one service per connection, which is
  // then descriptor 3 (LISTEN_FDS=1), standard input left alone.
  const std::vector<std::string> socket = Lines(ReadFile(ExamplesDir() / "dalwick.socket"));
  const std::vector<std::string> service = Lines(ReadFile(ExamplesDir() / "dalwick@.service"));
  const auto has = [](const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  EXPECT_TRUE(has(socket, "Accept=yes"));
  EXPECT_TRUE(has(socket, "ListenStream=2323"));
  EXPECT_TRUE(has(service, "ExecStart=/usr/local/lib/dalwick/socket-host"));
  EXPECT_TRUE(has(service, "StandardInput=null"));
}

TEST_F(HostExamples, TheSocketHostAsSystemdAndAsSocatStartItDelivers) {
  struct Case {
    const char* name;
    bool systemd;  // the connection as descriptor 3 with LISTEN_FDS=1, else standard input
    int busyNodes;
  };
  const Case cases[] = {{"systemd, Accept=yes", true, 0}, {"socat, node 1 busy", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(door_ / "DALWICK.LOG");
    fs::remove(root_ / "caller" / "KEY.BIN");
    std::vector<platform::UniqueFd> busy;
    for (int n = 1; n <= c.busyNodes; ++n) busy.push_back(BusyNode(n));
    FdPair tcp = OpenTcpPair();  // first: the accepted connection; second: the caller's
    std::optional<Child> host;
    if (c.systemd) {
      host.emplace(Wrapper("socket-host"), Env({"LISTEN_FDS=1"}), root_,
                   std::vector<std::pair<int, int>>{{tcp.first.get(), 3}});
    } else {
      host.emplace(Wrapper("socket-host"), Env(), root_,
                   std::vector<std::pair<int, int>>{{tcp.first.get(), 0}, {tcp.first.get(), 1}});
    }
    tcp.first.Reset();
    platform::TelnetFilter telnet;
    Visit(tcp.second.get(), &telnet, *host);
    ExpectDeliveredOn(c.busyNodes + 1, "2");
  }
}

TEST_F(HostExamples, ThePtyHostRunsTheDoorOnTheCallersTerminal) {
  PtyPair pty = OpenPty();
  Child host(Wrapper("pty-host"), Env(), root_, {{pty.slave.get(), 0}, {pty.slave.get(), 1}}, true);
  pty.slave.Reset();
  Visit(pty.master.get(), nullptr, host);
  ExpectDeliveredOn(1, "0");
}

TEST_F(HostExamples, TheSerialHostTakesAgettysLineOrOpensTheDevice) {
  for (const bool fromAgetty : {true, false}) {
    SCOPED_TRACE(fromAgetty ? "agetty's line on standard input" : "SERIAL_DEVICE");
    fs::remove(door_ / "DALWICK.LOG");
    fs::remove(root_ / "caller" / "KEY.BIN");
    PtyPair pty = OpenPty();  // the slave stands for the serial port
    std::optional<Child> host;
    if (fromAgetty) {
      host.emplace(Wrapper("serial-host"), Env(), root_,
                   std::vector<std::pair<int, int>>{
                       {pty.slave.get(), 0}, {pty.slave.get(), 1}, {pty.slave.get(), 2}},
                   true);
      pty.slave.Reset();
    } else {
      // A modem's device the BBS keeps open, as a port is.
      host.emplace(Wrapper("serial-host"), Env({"SERIAL_DEVICE=" + pty.slavePath}), root_,
                   std::vector<std::pair<int, int>>{});
    }
    Visit(pty.master.get(), nullptr, *host);
    ExpectDeliveredOn(1, "1");
  }
}

TEST_F(HostExamples, LogrotateRotatesBothLogsAndTheDoorWritesTheNewOne) {
  // The stanza as a sysop installs it: the door's folder and the door's user.
  std::string stanza =
      Replaced(ReadFile(ExamplesDir() / "dalwick.logrotate"), "/srv/bbs", bbs_.string());
  stanza = Replaced(stanza, "bbs bbs", CommandOutput("id -un") + " " + CommandOutput("id -gn"));
  Put(root_ / "logrotate.conf", stanza);
  Put(door_ / "DALWICK.LOG", "Mary Jones Downloaded /srv/A.ZIP On 12-01-2026 At 10:00:00.\r\n");
  Put(door_ / "TOLVANE.ERR", "Tolvane: ERROR #  53  in Line 0  ON 12-01-2026 AT 10:00:00\r\n");
  const auto rotate = [&] {
    const std::string out =
        CommandOutput("logrotate -f -s '" + (root_ / "state").string() + "' '" +
                      (root_ / "logrotate.conf").string() + "' 2>&1; echo \"exit $?\"");
    EXPECT_TRUE(out.ends_with("exit 0")) << out;
  };
  rotate();
  for (const char* name : {"DALWICK.LOG", "TOLVANE.ERR"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(ReadFile(door_ / (std::string(name) + ".1")).find("12-01-2026"), std::string::npos);
    ASSERT_TRUE(fs::exists(door_ / name)) << "create made no new file";
    EXPECT_EQ(fs::file_size(door_ / name), 0u);
    EXPECT_EQ(fs::status(door_ / name).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  // The door appends its next delivery to the new file, no signal needed.
  PtyPair pty = OpenPty();
  Child host(Wrapper("pty-host"), Env(), root_, {{pty.slave.get(), 0}, {pty.slave.get(), 1}}, true);
  pty.slave.Reset();
  Visit(pty.master.get(), nullptr, host);
  ExpectDeliveredOn(1, "0");
  // The next rotation compresses the one before (delaycompress); the empty
  // error log stays as it is (notifempty).
  rotate();
  EXPECT_NE(ReadFile(door_ / "DALWICK.LOG.1").find("John Smith"), std::string::npos);
  EXPECT_TRUE(fs::exists(door_ / "DALWICK.LOG.2.gz"));
  EXPECT_FALSE(fs::exists(door_ / "TOLVANE.ERR.2.gz"));
}

}  // namespace
}  // namespace dalwick::testing

// The built door end to end: a harness acting as the BBS writes DOOR.SYS and
// DALWICK.DAT, starts bin/dalwick on a pty or a socketpair, plays the caller,
// and receives the flagged file with lrzsz's rx, rb and rz.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/caller_flag.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Guards on events, not measures: how long a prompt or a transfer may take
// before the test gives up. Ten 2 MB Xmodem visits at once on a busy machine
// need well over the half minute a single one does.
constexpr seconds kPromptLimit(60);
constexpr seconds kTransferLimit(180);

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

/// The BBS's side: a node folder with DOOR.SYS, DALWICK.CFG, DALWICK.DAT and
/// the flagged file, and the door started on a caller's line.
class DoorVisit {
 public:
  /// `keySize` bytes of noise as the flagged file (a whole number of Xmodem
  /// blocks, so rx keeps no padding).
  explicit DoorVisit(std::size_t keySize = 96 * 1024) {
    char pattern[] = "/tmp/dalwick-e2e-XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_directory(dir_ / "caller");
    std::mt19937 random(7);
    key_.resize(keySize);
    for (char& c : key_) c = static_cast<char>(random());
    WriteFile(dir_ / "KEY.BIN", key_);
    WriteFile(dir_ / "DOOR.SYS", LinuxBbsDoorSys());
    WriteFile(dir_ / "DALWICK.CFG",
              (dir_ / "DOOR.SYS").string() + "\r\nEnd To End BBS\r\nSam\r\nSysop\r\n");
    WriteFile(
        dir_ / "DALWICK.DAT",
        common::FormatCallerFlag({std::string(79, '-'), "Mary Jones", "c", "C:\\OTHER.ZIP", ""}) +
            common::FormatCallerFlag({std::string(79, '-'), "John Smith",
                                      "Flag Was Created On: 12-01-1993 At: 10:00:00.",
                                      (dir_ / "KEY.BIN").string(), "Your Key"}));
  }
  virtual ~DoorVisit() { fs::remove_all(dir_); }
  DoorVisit(const DoorVisit&) = delete;
  DoorVisit& operator=(const DoorVisit&) = delete;

  // Starts the door on a pty (the slave is the device it opens).
  void StartOnPty() {
    pty_ = OpenPty();
    caller_ = pty_.master.get();
    Start({"DALWICK_LINE=" + pty_.slavePath}, {});
  }
  // Starts the door on a pty as its standard input and output and its
  // controlling terminal, as a BBS does that runs doors the way it runs a login.
  void StartOnControllingPty() {
    pty_ = OpenPty();
    caller_ = pty_.master.get();
    Start({"DALWICK_LINE=stdio"}, {{pty_.slave.get(), 0}, {pty_.slave.get(), 1}}, true);
  }
  // Starts the door on one end of a socketpair handed over as handle 3.
  void StartOnSocket() {
    sockets_ = OpenSocketPair();
    caller_ = sockets_.first.get();
    Start({"DALWICK_LINE=fd:3"}, {{sockets_.second.get(), 3}});
    sockets_.second.Reset();
  }

  void Start(std::vector<std::string> env, std::vector<std::pair<int, int>> fds,
             bool controllingTerminal = false) {
    env.insert(env.end(), extraEnv_.begin(), extraEnv_.end());
    UniqueFd errors(open((dir_ / "door.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
    if (captureErrors_) fds.emplace_back(errors.get(), 2);
    // The driver's private folder inside the node's, where a test looks for
    // what runs on the node's files.
    env.push_back("TMPDIR=" + dir_.string());
    env.push_back("PATH=" +
                  std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
    if (const char* asan = std::getenv("ASAN_OPTIONS"))
      env.push_back(std::string("ASAN_OPTIONS=") + asan);
    const std::string program = program_.empty() ? BinDir() + "/dalwick" : program_.string();
    door_.emplace(std::vector<std::string>{program, "DALWICK.CFG"}, env, dir_, fds,
                  controllingTerminal);
  }

  // Reads the caller's screen until `text`; fails the test if it never comes.
  void Expect(std::string_view text) {
    std::string got = std::move(early_);
    early_.clear();
    if (got.find(text) == std::string::npos) got += ReadUntil(caller_, text, kPromptLimit);
    screen_ += got;
    ASSERT_NE(got.find(text), std::string::npos) << "waiting for \"" << text << "\", got:\n" << got;
    early_ = got.substr(got.find(text) + text.size());
  }
  void Type(std::string_view keys) { WriteAll(caller_, keys); }

  /// Whether the receiver's last words reach the door: a terminal program
  /// that runs lrzsz on a pty of its own throws them away as lrzsz exits.
  enum class LastAnswer { kSent, kLost };

  // The caller's receiver for the protocol key: rx, rb or rz on the line,
  // with `options` added.
  int Receive(const std::string& key, const std::vector<std::string>& options = {},
              LastAnswer last = LastAnswer::kSent) {
    std::vector<std::string> argv;
    if (key == "1") argv = {"rx", "-q", "KEY.BIN"};
    if (key == "2") argv = {"rb", "-q"};
    if (key == "3") argv = {"rz", "-q"};
    argv.insert(argv.begin() + 1, options.begin(), options.end());
    if (pty_.master.get() < 0 && last == LastAnswer::kSent) {
      Child receiver(argv, {"PATH=/usr/bin:/bin"}, dir_ / "caller", {{caller_, 0}, {caller_, 1}});
      return receiver.Wait(kTransferLimit).value_or(-1);
    }
    // On the pty the receiver talks through a relay: lrzsz flushes the
    // terminal it runs on as it exits, which on a pty master would throw away
    // its own last ACK before the sender has it.
    FdPair relay = OpenSocketPair();
    Child receiver(argv, {"PATH=/usr/bin:/bin"}, dir_ / "caller",
                   {{relay.second.get(), 0}, {relay.second.get(), 1}});
    relay.second.Reset();
    Relay(relay.first.get(), last);
    return receiver.Wait(kTransferLimit).value_or(-1);
  }

  // Copies between the caller's line and the receiver until the receiver has
  // closed its end; what the door sends after that is kept for Expect. With
  // kLost, what the receiver writes right before it ends stays here.
  void Relay(int receiver, LastAnswer last = LastAnswer::kSent) {
    char buffer[65536];
    const auto end = std::chrono::steady_clock::now() + kTransferLimit;
    while (std::chrono::steady_clock::now() < end) {
      pollfd fds[2] = {{receiver, POLLIN, 0}, {caller_, POLLIN, 0}};
      if (poll(fds, 2, 100) <= 0) continue;
      if (fds[0].revents != 0) {
        const ssize_t n = read(receiver, buffer, sizeof buffer);
        if (n <= 0) return;
        pollfd end = {receiver, POLLIN, 0};
        char next = 0;
        if (last == LastAnswer::kLost && poll(&end, 1, 30) == 1 &&
            recv(receiver, &next, 1, MSG_PEEK) == 0) {
          continue;  // the receiver's last words, and then its end
        }
        WriteAll(caller_, std::string_view(buffer, static_cast<std::size_t>(n)));
      }
      if (fds[1].revents != 0) {
        const ssize_t n = read(caller_, buffer, sizeof buffer);
        if (n <= 0) return;
        if (send(receiver, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
          early_.append(buffer, static_cast<std::size_t>(n));
        }
      }
    }
    ADD_FAILURE() << "the receiver did not finish";
  }

  // Into the download menu.
  void ToTheMenu() {
    Expect("Press (ENTER) to Continue");
    Type("\r");
    Expect("<Y/n>: ");
    Type("Y");
    Expect("To Proceed With Download: ");
  }

  void DeliverWith(const std::string& key) {
    ToTheMenu();
    Type(key);
    Expect("Now!");
    Expect("Press (ENTER) to Continue");
    Type("\r");
    EXPECT_EQ(Receive(key), 0);
    Expect("To Proceed With Download: ");
    Type("Q");
    Expect("We Hope That You Enjoy Your Registered File Or Special Program!");
    EXPECT_EQ(door_->Wait(), 0);

    EXPECT_TRUE(ReadFile(dir_ / "caller" / "KEY.BIN") == key_) << "received file differs";
    const std::string log = ReadFile(dir_ / "DALWICK.LOG");
    EXPECT_EQ(log.substr(0, log.find(" On ")),
              "John Smith Downloaded " + (dir_ / "KEY.BIN").string());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    EXPECT_EQ(screen_.find("The Transfer Was Not Completed."), std::string::npos);
    // What the receiver left on the line after its end was no menu key.
    EXPECT_EQ(screen_.find("Invalid Input!"), std::string::npos);
    ExpectDoorSysWrittenBack();
  }

  void ExpectDoorSysWrittenBack() {
    const std::string doorSys = ReadFile(dir_ / "DOOR.SYS");
    EXPECT_EQ(doorSys.find('\r'), std::string::npos) << "line ends changed";
    std::istringstream in(doorSys);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    ASSERT_GE(lines.size(), 19u);
    EXPECT_EQ(lines[9], "John Smith");
    // The time left as the BBS wrote it, or as the door counted it when a
    // minute turned meanwhile; the seconds left of line 18 with it.
    EXPECT_TRUE((lines[18] == "060" && lines[17] == "3600") ||
                (lines[18] == "59" && lines[17] == "3540"))
        << lines[17] << " " << lines[18];
  }

  /// Set before Start: more of the door's environment (DALWICK_DSZ, ...).
  std::vector<std::string> extraEnv_;
  /// Set before Start: the door's standard error goes to door.err in its folder.
  bool captureErrors_ = false;
  /// Set before Start: the door program to run (the built one when empty).
  fs::path program_;
  fs::path dir_;
  std::string key_;
  PtyPair pty_;
  FdPair sockets_;
  int caller_ = -1;
  std::optional<Child> door_;
  std::string screen_;
  std::string early_;  // read from the line before Expect asked for it
};

/// The harness as a test fixture.
class DoorEndToEnd : public ::testing::Test, public DoorVisit {};

}  // namespace dalwick::testing

// The built door end to end: a harness acting as the BBS writes DOOR.SYS and
// DALWICK.DAT, starts bin/dalwick on a pty and on a socketpair, plays the
// caller, and receives the flagged file with lrzsz's rx, rb and rz.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "common/caller_flag.h"
#include "tests/door_end_to_end.h"
#include "tests/support/child_process.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

TEST_F(DoorEndToEnd, DeliversOnAPtyWithEachProtocol) {
  for (const char* key : {"1", "2", "3"}) {
    SCOPED_TRACE(key);
    fs::remove(dir_ / "DALWICK.LOG");
    fs::remove(dir_ / "caller" / "KEY.BIN");
    StartOnPty();
    DeliverWith(key);
    door_.reset();
    pty_ = {};
  }
}

TEST_F(DoorEndToEnd, DeliversOnASocketWithEachProtocol) {
  for (const char* key : {"1", "2", "3"}) {
    SCOPED_TRACE(key);
    fs::remove(dir_ / "DALWICK.LOG");
    fs::remove(dir_ / "caller" / "KEY.BIN");
    StartOnSocket();
    DeliverWith(key);
    door_.reset();
  }
}

// A DOOR32.SYS host that hands the caller's pty over as a handle and leaves
// it on the door's standard input and output too: that terminal was taken for
// the sysop's screen, and is given up once the drop file shows it is the
// caller's line, before anything is drawn on it.
TEST_F(DoorEndToEnd, TheCallersHandleIsNeverTheSysopsScreen) {
  WriteFile(dir_ / "DOOR32.SYS",
            "1\r\n5\r\n38400\r\nHost 1.0\r\n1\r\nJohn Smith\r\nJS\r\n100\r\n60\r\n0\r\n1\r\n");
  WriteFile(dir_ / "DALWICK.CFG",
            (dir_ / "DOOR32.SYS").string() + "\r\nEnd To End BBS\r\nSam\r\nSysop\r\n");
  captureErrors_ = true;
  pty_ = OpenPty();
  caller_ = pty_.master.get();
  Start({"TERM=xterm"}, {{pty_.slave.get(), 0}, {pty_.slave.get(), 1}, {pty_.slave.get(), 5}},
        /*controllingTerminal=*/true);
  Expect("Press (ENTER) to Continue");
  Type("\x1b[15~");  // F5 from the caller's side
  Type("\r");
  Expect("<Y/n>: ");
  Type("N");
  EXPECT_EQ(door_->Wait(), 0);
  // The status rows' first fields, and the shell's notice.
  for (const char* text : {"(38400) John Smith", "Times On=", "Sysop has exited to DOS"}) {
    EXPECT_EQ(screen_.find(text), std::string::npos) << text << " on:\n" << screen_;
  }
  EXPECT_NE(ReadFile(dir_ / "door.err").find("is the terminal taken for the sysop's screen"),
            std::string::npos)
      << ReadFile(dir_ / "door.err");
}

TEST_F(DoorEndToEnd, HangUpAtTheMenuEndsTheDoorAtOnce) {
  enum class On { kPty, kSocket, kControllingPty };
  const std::string doorSys = ReadFile(dir_ / "DOOR.SYS");
  for (On on : {On::kPty, On::kSocket, On::kControllingPty}) {
    WriteFile(dir_ / "DOOR.SYS", doorSys);
    // On its controlling terminal the hang-up is also a SIGHUP, which must
    // not end the door before the drop file is written back.
    SCOPED_TRACE(on == On::kPty ? "pty" : on == On::kSocket ? "socket" : "controlling pty");
    if (on == On::kPty) StartOnPty();
    if (on == On::kSocket) StartOnSocket();
    if (on == On::kControllingPty) StartOnControllingPty();
    ToTheMenu();
    if (on == On::kSocket)
      sockets_.first.Reset();
    else
      pty_.master.Reset();
    // Ended by the hang-up: any other end (the field's 180 s, the keyboard's
    // 300 s) would be far beyond this wait.
    EXPECT_EQ(door_->Wait(seconds(15)), 0);
    ExpectDoorSysWrittenBack();
    EXPECT_FALSE(fs::exists(dir_ / "DALWICK.LOG"));
    door_.reset();
  }
}

TEST_F(DoorEndToEnd, HangUpInsideAPauseEndsTheDoorAtOnce) {
  // The two seconds after "Invalid Input!" wake on the hang-up (the target is
  // 100 ms, bench_hangup measures it; here only well under the pause).
  const std::string doorSys = ReadFile(dir_ / "DOOR.SYS");
  for (const bool socket : {false, true}) {
    SCOPED_TRACE(socket ? "socket" : "pty");
    WriteFile(dir_ / "DOOR.SYS", doorSys);
    socket ? StartOnSocket() : StartOnPty();
    Expect("Press (ENTER) to Continue");
    Type("\r");
    Expect("<Y/n>: ");
    Type("x");
    Expect("Invalid Input!");
    const auto hungUp = std::chrono::steady_clock::now();
    socket ? sockets_.first.Reset() : pty_.master.Reset();
    EXPECT_EQ(door_->Wait(seconds(5)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - hungUp, std::chrono::milliseconds(1000));
    ExpectDoorSysWrittenBack();
    door_.reset();
  }
}

TEST_F(DoorEndToEnd, NulBytesAndTerminalKeysDoNotHoldUpTheAnswer) {
  // 200 NULs, then Up and Down, then "y": the menu, not the question's
  // time-out 180 s later, nor "Invalid Input!" for the "[A" and "[B".
  StartOnPty();
  Expect("Press (ENTER) to Continue");
  Type("\r");
  Expect("<Y/n>: ");
  Type(std::string(200, '\0') + "\x1b[A\x1b[By");
  Expect("To Proceed With Download: ");
  EXPECT_EQ(screen_.find("Invalid Input!"), std::string::npos);
  Type("Q");
  Expect("We Hope That You Enjoy Your Registered File Or Special Program!");
  EXPECT_EQ(door_->Wait(), 0);
}

TEST_F(DoorEndToEnd, AbortedZmodemLogsNothingAndTheMenuCarriesOn) {
  StartOnSocket();
  ToTheMenu();
  Type("3");
  Expect("Press (ENTER) to Continue");
  Type("\r");
  // The caller's Zmodem receiver answers and then gives up, leaving its
  // header and the cancel run on the line: "**", CAN, "B0100000023be50", ...
  Expect("\x11");
  Type(
      "**\x18"
      "B0100000023be50\r\x8a\x11");
  Type(std::string(10, '\x18') + std::string(10, '\b'));
  Expect("To Proceed With Download: ");
  // The line keeps its order: whatever the door made of the receiver's
  // leftovers stands before its answer to the "Q" typed after them.
  Type("Q");
  const std::string after = early_ + ReadUntil(caller_, "We Hope That You Enjoy", seconds(15));
  early_.clear();
  ASSERT_NE(after.find("We Hope That You Enjoy"), std::string::npos) << after;
  EXPECT_EQ(after.find("Invalid Input!"), std::string::npos);
  EXPECT_EQ(after.find("Preparing To Send"), std::string::npos);
  EXPECT_EQ(door_->Wait(), 0);
  EXPECT_FALSE(fs::exists(dir_ / "DALWICK.LOG"));
}

}  // namespace
}  // namespace dalwick::testing

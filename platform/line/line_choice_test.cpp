// Which line a visit is on: the sysop's settings, the drop file's port and
// a DOOR32.SYS's comm type and handle, and what can be known of it now.
#include "platform/line/line_choice.h"

#include <filesystem>
#include <map>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

using Kind = LineChoice::Kind;

// Runs the choice of a line through tables of settings and drop files, then compares the fields or
// the words that come back. Settings feeds a map through ReadLineSettings, so environment parsing
// is tested along with ChooseLine. Cases that depend on standard input and output run in a forked
// child, which can replace its own descriptors 0 and 1 without disturbing the test run. The last
// test probes real devices and files.
LineSettings Settings(std::map<std::string, std::string, std::less<>> vars) {
  return ReadLineSettings(MapEnvironment(std::move(vars)));
}

TEST(ChooseLine, TakesTheSettingElseThePortOfTheDropFile) {
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> vars;
    int port;
    Kind kind;
    std::string device;
    int in, out;
    std::string address;
    // Only whether a problem is reported; this table leaves its wording open.
    bool problem;
  };
  // The device rows pin the step from COM number to path, 15 giving /dev/ttyS14 and 0x2E8 giving
  // COM4's /dev/ttyS3. Port 0 is no line and no problem, while 16 is a device with a problem. An
  // empty DALWICK_LINE has to act as if unset, and a filled one wins over both the port and
  // DALWICK_COM1.
  const Case cases[] = {
      {"COM1", {}, 1, Kind::kDevice, "/dev/ttyS0", -1, -1, "", false},
      {"COM15", {}, 15, Kind::kDevice, "/dev/ttyS14", -1, -1, "", false},
      {"UART base of COM2", {}, 0x2F8, Kind::kDevice, "/dev/ttyS1", -1, -1, "", false},
      {"UART base of COM4", {}, 0x2E8, Kind::kDevice, "/dev/ttyS3", -1, -1, "", false},
      {"no COM port", {}, 16, Kind::kDevice, "", -1, -1, "", true},
      {"port 0 does nothing", {}, 0, Kind::kNone, "", -1, -1, "", false},
      {"named device",
       {{"DALWICK_COM2", "/dev/ttyUSB0"}},
       2,
       Kind::kDevice,
       "/dev/ttyUSB0",
       -1,
       -1,
       "",
       false},
      {"other port unnamed",
       {{"DALWICK_COM2", "/dev/ttyUSB0"}},
       1,
       Kind::kDevice,
       "/dev/ttyS0",
       -1,
       -1,
       "",
       false},
      {"empty line setting",
       {{"DALWICK_LINE", ""}},
       3,
       Kind::kDevice,
       "/dev/ttyS2",
       -1,
       -1,
       "",
       false},
      {"stdio", {{"DALWICK_LINE", "stdio"}}, 1, Kind::kHandle, "", 0, 1, "", false},
      {"stdio ignores the port",
       {{"DALWICK_LINE", "stdio"}},
       0,
       Kind::kHandle,
       "",
       0,
       1,
       "",
       false},
      {"handle", {{"DALWICK_LINE", "fd:7"}}, 2, Kind::kHandle, "", 7, 7, "", false},
      {"handle 0", {{"DALWICK_LINE", "fd:0"}}, 2, Kind::kHandle, "", 0, 0, "", false},
      {"handle not a number", {{"DALWICK_LINE", "fd:x7"}}, 2, Kind::kHandle, "", -1, -1, "", true},
      {"handle negative", {{"DALWICK_LINE", "fd:-3"}}, 2, Kind::kHandle, "", -1, -1, "", true},
      {"handle missing", {{"DALWICK_LINE", "fd:"}}, 2, Kind::kHandle, "", -1, -1, "", true},
      {"TCP",
       {{"DALWICK_LINE", "tcp:127.0.0.1:2323"}},
       1,
       Kind::kConnection,
       "",
       -1,
       -1,
       "127.0.0.1:2323",
       false},
      {"TCP by name, IPv6",
       {{"DALWICK_LINE", "tcp:[::1]:23"}},
       1,
       Kind::kConnection,
       "",
       -1,
       -1,
       "[::1]:23",
       false},
      {"TCP without a port",
       {{"DALWICK_LINE", "tcp:localhost"}},
       1,
       Kind::kConnection,
       "",
       -1,
       -1,
       "localhost",
       true},
      {"TCP port out of range",
       {{"DALWICK_LINE", "tcp:localhost:70000"}},
       1,
       Kind::kConnection,
       "",
       -1,
       -1,
       "localhost:70000",
       true},
      {"device path",
       {{"DALWICK_LINE", "/dev/pts/5"}, {"DALWICK_COM1", "/dev/ttyUSB1"}},
       1,
       Kind::kDevice,
       "/dev/pts/5",
       -1,
       -1,
       "",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineChoice choice = ChooseLine(Settings(c.vars), {.comPort = c.port});
    EXPECT_EQ(choice.kind, c.kind);
    EXPECT_EQ(choice.device, c.device);
    EXPECT_EQ(choice.in, c.in);
    EXPECT_EQ(choice.out, c.out);
    EXPECT_EQ(choice.address, c.address);
    EXPECT_EQ(!choice.problem.empty(), c.problem) << choice.problem;
    // Holds for the rows with a problem and for port 0 as well, where MakeNullLine is filled in.
    EXPECT_NE(choice.make, nullptr);
  }
}

TEST(ChooseLine, TelnetAsTheSettingAndTheHostSay) {
  struct Case {
    const char* name;
    const char* setting;  // DALWICK_TELNET
    // -1 means no DOOR32.SYS: the socket is then named through DALWICK_LINE, otherwise through the
    // comm handle.
    int commType;
    bool telnet, findTelnet;
  };
  // Has to be a real, open socket, because with comm type 2 ChooseDoor32 looks at the descriptor
  // before it accepts it.
  testing::FdPair socket = testing::OpenSocketPair();
  // The two flags are never both true. On and off settle the matter, and under auto a DOOR32.SYS
  // of comm type 2 sets telnet at once, so only the plain handle is left to detection.
  const Case cases[] = {
      {"auto on a handle: found on the line", nullptr, -1, false, true},
      {"on", "on", -1, true, false},
      {"off", "off", -1, false, false},
      {"auto, DOOR32.SYS says telnet", nullptr, 2, true, false},
      {"off wins over DOOR32.SYS", "off", 2, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string, std::less<>> vars;
    // With a null setting the variable is absent, which has to come out as auto.
    if (c.setting != nullptr) vars["DALWICK_TELNET"] = c.setting;
    if (c.commType < 0) vars["DALWICK_LINE"] = "fd:" + std::to_string(socket.first.get());
    const LineChoice choice = ChooseLine(
        Settings(vars),
        {.door32 = c.commType >= 0, .commType = c.commType, .commHandle = socket.first.get()});
    EXPECT_EQ(choice.telnet, c.telnet);
    EXPECT_EQ(choice.findTelnet, c.findTelnet);
  }
}

// ChooseLine for a DOOR32.SYS in a child whose standard input and output are
// `stdio` (-1: /dev/null); what it chose comes back through a pipe.
std::string ChooseInChild(int commType, long long handle, int stdio) {
  testing::FdPair answer = testing::OpenPipe();
  const pid_t pid = fork();
  // The child inherits the open descriptors under the same numbers, so a handle chosen in the
  // parent means the same thing here.
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDWR);
    // Both ends are replaced, so whatever the test runner has on stdio cannot pass for a caller.
    // It also means that a case with handle 0 sees the replacement and not the runner's input.
    dup2(stdio >= 0 ? stdio : devNull, 0);
    dup2(stdio >= 0 ? stdio : devNull, 1);
    const LineChoice line =
        ChooseLine({}, {.door32 = true, .commType = commType, .commHandle = handle});
    // Kind, descriptors, telnet flag and problem are folded into one string, such as "fd:0,1" or
    // "fd:999,999 telnet: ...", so that one comparison covers them all.
    std::string text = line.kind == Kind::kNone
                           ? "none"
                           : "fd:" + std::to_string(line.in) + "," + std::to_string(line.out);
    if (line.telnet) text += " telnet";
    if (!line.problem.empty()) text += ": " + line.problem;
    if (write(answer.second.get(), text.data(), text.size()) < 0) _exit(1);
    // _exit skips the exit handlers and buffered output copied from the parent, which would
    // otherwise run or appear twice.
    _exit(0);
  }
  answer.second.Reset();
  // Waiting before reading cannot lock up, since the answer is one short line and fits in the
  // pipe's buffer.
  waitpid(pid, nullptr, 0);
  return testing::ReadQuiet(answer.first.get());
}

TEST(ChooseLine, ADoor32SysHandleOfItsKindElseStdioThatCarriesACallerElseWhyNot) {
  testing::FdPair socket = testing::OpenSocketPair();
  testing::FdPair stdioSocket = testing::OpenSocketPair();
  testing::FdPair pipe = testing::OpenPipe();
  testing::PtyPair pty = testing::OpenPty();
  char name[] = "/tmp/dalwick-door32-XXXXXX";
  testing::UniqueFd file(mkstemp(name));
  // The open descriptor outlives the name, so the plain file needs no clean-up later.
  unlink(name);
  // Descriptor numbers differ from run to run, so the expected texts are put together from the
  // live ones.
  const std::string sock = std::to_string(socket.first.get());
  const std::string tty = std::to_string(pty.slave.get());
  const std::string fileFd = std::to_string(file.get());
  struct Case {
    const char* name;
    int commType;
    long long handle;
    // What the child gets as descriptors 0 and 1; -1 gives it /dev/null, which rules out the
    // fallback and lets the handle's own problem show.
    int stdio;
    std::string chosen;
  };
  // A bad handle with a socket on stdio becomes "fd:0,1" without "telnet", which shows that the
  // fallback starts from a fresh choice. A number out of range or an unknown comm type gives
  // "none" with a reason, while an open handle of the wrong kind keeps its number. A pty on stdio
  // stays "none", as it belongs to the sysop.
  const Case cases[] = {
      {"telnet, a socket", 2, socket.first.get(), -1, "fd:" + sock + "," + sock + " telnet"},
      {"telnet, a pipe is no socket: stdio", 2, pipe.first.get(), stdioSocket.second.get(),
       "fd:0,1"},
      {"serial, a terminal", 1, pty.slave.get(), -1, "fd:" + tty + "," + tty},
      {"local, caller on a stdio socket", 0, -1, stdioSocket.second.get(), "fd:0,1"},
      {"local, stdio is a terminal (the sysop's)", 0, -1, pty.slave.get(), "none"},
      {"telnet, a handle not open", 2, 999, -1,
       "fd:999,999 telnet: comm type 2 names the handle 999: not open"},
      {"telnet, a plain file", 2, file.get(), -1,
       "fd:" + fileFd + "," + fileFd + " telnet: comm type 2 names the handle " + fileFd +
           ": a plain file"},
      {"telnet, handle 0 with /dev/null", 2, 0, -1,
       "fd:0,0 telnet: comm type 2 names the handle 0: /dev/null"},
      {"telnet, a negative handle", 2, -5, -1,
       "none: comm type 2 names the handle -5: no handle number a program can have"},
      {"telnet, a huge handle", 2, 9999999999LL, -1,
       "none: comm type 2 names the handle 9999999999: no handle number a program can have"},
      {"serial, a socket is no terminal", 1, socket.first.get(), -1,
       "fd:" + sock + "," + sock + ": comm type 1 names the handle " + sock + ": not a terminal"},
      {"comm type 7", 7, socket.first.get(), -1,
       "none: comm type 7 is none of 0 (local), 1 (serial) and 2 (telnet)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChooseInChild(c.commType, c.handle, c.stdio), c.chosen);
  }
}

TEST(ProblemNow, WhatTheDoorWouldRefuseIsToldNowAndWhatOnlyTheVisitHasIsNotChecked) {
  testing::PtyPair pty = testing::OpenPty();
  testing::FdPair socket = testing::OpenSocketPair();
  char folder[] = "/tmp/dalwick-lines-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string fifo = std::string(folder) + "/fifo";
  const std::string file = std::string(folder) + "/file";
  const std::string readOnly = std::string(folder) + "/read-only";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Only the file's existence matters; ProblemNow opens it again by its path.
  testing::UniqueFd(open(file.c_str(), O_CREAT | O_WRONLY, 0600));
  struct Case {
    const char* name;
    std::string line;
    std::string problem;
    bool onlyAtVisit;
  };
  // For a device the words come from DeviceProblem with ", not a serial device" added, while "not
  // found" comes from the failed open. The handle 987 is known only at the visit and still has a
  // problem now, so the two answers are independent.
  const Case cases[] = {
      {"a pty", pty.slavePath, "", false},
      {"a socket open now", "fd:" + std::to_string(socket.first.get()), "", false},
      {"/dev/null", "/dev/null", "/dev/null, not a serial device", false},
      {"/dev/zero", "/dev/zero",
       "a device that is no terminal (such as /dev/zero), not a serial device", false},
      {"a FIFO", fifo, "a FIFO, not a serial device", false},
      {"a plain file", file, "a plain file, not a serial device", false},
      {"missing", std::string(folder) + "/none", "not found", false},
      {"stdio", "stdio", "", true},
      {"a handle not open now", "fd:987", "not open", true},
      {"TCP: the host's server is there for the caller only", "tcp:127.0.0.1:1", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineChoice choice = ChooseLine({.line = c.line}, {});
    EXPECT_EQ(KnownOnlyAtVisit(choice), c.onlyAtVisit);
    // Skips ProblemNow for stdio, whose answer would depend on how the tests were started, and for
    // TCP. The row for handle 987 is still checked, because it expects a text.
    if (!c.onlyAtVisit || !c.problem.empty()) {
      EXPECT_EQ(ProblemNow(choice), c.problem);
    }
  }
  if (geteuid() != 0) {
    // Root reads and writes every file; another user is refused a device it may only read.
    testing::UniqueFd(open(readOnly.c_str(), O_CREAT | O_WRONLY, 0400));
    // Mode 0400 does not hinder the open that creates the file, only later ones. ProblemNow asks
    // for O_RDWR, so it fails with EACCES before the kind of file is looked at.
    EXPECT_EQ(ProblemNow(ChooseLine({.line = readOnly}, {})),
              "not readable and writable by this user");
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace dalwick::platform

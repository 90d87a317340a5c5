// The PCBoard set written back at session end (the caller's users-file
// record, PCBOARD.SYS and USERS.SYS): how long the write-back takes, and a
// kill loop: door processes killed at random moments of their write-back,
// each node's set then found untouched, whole, or partly written (some files
// the door's, others the BBS's from before the door: the state a kill must
// not leave). With the word doorsys, the same for a text drop file: DOOR.SYS
// (52 lines), which is replaced whole, so a kill must leave the BBS's file or
// the door's, never a torn one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/program_exit.h"
#include "console/console.h"
#include "platform/base/clock.h"
#include "platform/base/environment.h"
#include "platform/files/file_names.h"
#include "platform/keys/keyboard.h"
#include "platform/line/poll_waiter.h"
#include "platform/line/port_line.h"
#include "platform/screen/screen.h"
#include "session/drop_file_io.h"
#include "session/session_context.h"
#include "tests/harness/harness.h"

namespace {

using namespace dalwick;
namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Put(std::string& bytes, std::size_t at, std::string_view text) {
  bytes.replace(at, text.size(), text);
}

void PutInt16(std::string& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// A PCBoard node for John Smith as the BBS leaves it before the door: the
// drop file USERS.SYS, PCBOARD.SYS beside it, PCBOARD.DAT and a users file
// of 100 records with his as record 42.
std::vector<std::pair<std::string, std::string>> NodeFiles(const fs::path& node) {
  std::string sys(128, ' ');
  Put(sys, 0, "-1 0 0 0");
  Put(sys, 13, "38400");
  Put(sys, 18, "38400");
  PutInt16(sys, 23, 42);
  Put(sys, 25, "JOHN");
  PutInt16(sys, 52, 840);
  PutInt16(sys, 54, 5);
  Put(sys, 56, "14:00");
  PutInt16(sys, 61, 60);
  PutInt16(sys, 63, 1024);
  Put(sys, 84, "JOHN SMITH");
  PutInt16(sys, 109, 60);
  sys[111] = 1;
  sys[125] = '1';

  std::string dat;
  for (int line = 1; line <= 90; ++line)
    dat += (line == 29 ? (node / "USERS").string() : "0") + std::string("\r\n");

  std::string users(100 * 400, ' ');
  std::string& record = users;
  const std::size_t at = 41 * 400;
  Put(record, at + 25, "SPRINGFIELD");
  Put(record, at + 87, "931220");
  record[at + 107] = 10;
  PutInt16(record, at + 108, 5);

  std::string usersSys(285, '\0');
  PutInt16(usersSys, 0, 1500);
  Put(usersSys, 40, "JOHN SMITH");
  Put(usersSys, 66, "SPRINGFIELD");
  PutInt16(usersSys, 145, 10);
  PutInt16(usersSys, 147, 5);
  usersSys[258] = '0';
  return {{"USERS.SYS", usersSys}, {"PCBOARD.SYS", sys}, {"PCBOARD.DAT", dat}, {"USERS", users}};
}

// One door's parts on the real platform, with no caller and no sysop.
struct Door {
  record::CallerSession session;
  platform::PortLine line;  // none opened
  platform::CellScreen screen;
  platform::NoKeyboard keyboard;
  platform::SystemClock clock;
  platform::PollWaiter waiter{line, keyboard};
  console::Console console{session, line, screen, keyboard, clock, waiter};
  platform::MapEnvironment env;
  platform::FileNames files;
  session::SessionContext ctx{console, files, env};
};

// The node's session after a visit: the sysop gave a level and took time.
void ReadAndChange(Door& door, const fs::path& node, const std::string& dropFile) {
  door.session.dropFilePath = (node / dropFile).string();
  session::ReadDropFile(door.ctx);
  door.session.securityLevel += 1;
  door.session.sysopTimeAdjust = 10;
  door.session.minutesUsed += 7;
  door.session.timeLeft = door.session.minutesLeft - 17;
}

// A node whose drop file is a 52-line DOOR.SYS for John Smith.
std::vector<std::pair<std::string, std::string>> DoorSysNode() {
  std::vector<std::string> lines = harness::LinuxBbsDoorSysLines();
  lines.resize(52, "0");
  std::string doorSys;
  for (const std::string& line : lines) doorSys += line + "\r\n";
  return {{"DOOR.SYS", doorSys}};
}

void Restore(const fs::path& node, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [name, bytes] : files) harness::WriteFile(node / name, bytes);
}

}  // namespace

// The files a killed door left in the node folder (its replace's temporary).
int Leftovers(const fs::path& node, const std::vector<std::pair<std::string, std::string>>& files) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(node)) {
    const std::string name = entry.path().filename().string();
    count += std::none_of(files.begin(), files.end(),
                          [&](const auto& file) { return file.first == name; });
  }
  return count;
}

void RemoveLeftovers(const fs::path& node,
                     const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& entry : fs::directory_iterator(node)) {
    const std::string name = entry.path().filename().string();
    if (std::none_of(files.begin(), files.end(),
                     [&](const auto& file) { return file.first == name; })) {
      fs::remove(entry.path());
    }
  }
}

// bench_pcboard_writeback [KILLS [SPREAD_US [doorsys]]]
int main(int argc, char** argv) {
  harness::SetProgramName("bench_pcboard_writeback");
  const int kills = argc > 1 ? std::atoi(argv[1]) : 2000;
  const bool doorSys = argc > 3 && std::string(argv[3]) == "doorsys";
  harness::TempDir dir;
  const fs::path node = dir.path;
  const auto before = doorSys ? DoorSysNode() : NodeFiles(node);
  const std::vector<std::string> written =
      doorSys ? std::vector<std::string>{"DOOR.SYS"}
              : std::vector<std::string>{"USERS", "PCBOARD.SYS", "USERS.SYS"};
  const std::string dropFile = doorSys ? "DOOR.SYS" : "USERS.SYS";
  const char* what = doorSys ? "DOOR.SYS" : "the PCBoard set";

  // The set as a whole write-back leaves it, and how long that takes.
  std::vector<std::string> after;
  std::vector<double> micros;
  for (int run = 0; run < 200; ++run) {
    Restore(node, before);
    Door door;
    ReadAndChange(door, node, dropFile);
    const auto start = Steady::now();
    session::WriteBackDropFile(door.ctx);
    micros.push_back(std::chrono::duration<double, std::micro>(Steady::now() - start).count());
    if (run == 0) {
      for (const std::string& name : written) after.push_back(Slurp(node / name));
    }
  }
  std::sort(micros.begin(), micros.end());
  std::printf("write-back of %s: median %.0f us, 90th percentile %.0f us (200 runs)\n", what,
              micros[micros.size() / 2], micros[micros.size() * 9 / 10]);
  for (std::size_t i = 0; i < written.size(); ++i) {
    for (const auto& [name, bytes] : before) {
      if (name == written[i] && bytes == after[i]) {
        harness::Fail(name + " is not changed by the write-back");
      }
    }
  }

  // Kills spread evenly from the moment the child starts its write-back, over
  // the microseconds given (by default twice the median write-back).
  const double spread = argc > 2 ? std::atof(argv[2]) : 2 * micros[micros.size() / 2];
  std::mt19937 random(20270102);
  std::uniform_real_distribution<double> when(0, spread);
  int untouched = 0, whole = 0, partial = 0, torn = 0, leftBehind = 0;
  for (int kill = 0; kill < kills; ++kill) {
    Restore(node, before);
    Door door;
    ReadAndChange(door, node, dropFile);
    int ready[2];
    if (pipe(ready) != 0) harness::Fail("pipe");
    const pid_t child = fork();
    if (child < 0) harness::Fail("fork");
    if (child == 0) {
      close(ready[0]);
      (void)!write(ready[1], "x", 1);
      try {
        session::WriteBackDropFile(door.ctx);
      } catch (const common::ProgramExit&) {
      }
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    (void)!read(ready[0], &byte, 1);
    close(ready[0]);
    const auto at = Steady::now() + std::chrono::duration<double, std::micro>(when(random));
    while (Steady::now() < at) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // A file the door wrote differs from the BBS's (each does, as checked
    // above); USERS.SYS's time of the call may be another minute's than in
    // the first run.
    int doors = 0;
    for (const std::string& name : written) {
      for (const auto& [file, bytes] : before) doors += file == name && Slurp(node / name) != bytes;
    }
    // A file that is neither the BBS's nor the door's was torn.
    for (std::size_t i = 0; i < written.size(); ++i) {
      const std::string now = Slurp(node / written[i]);
      bool known = now == after[i];
      for (const auto& [file, bytes] : before)
        known = known || (file == written[i] && now == bytes);
      torn += known ? 0 : 1;
    }
    // A killed replace leaves its temporary; a later one sweeps it once it
    // is stale (another node may be writing beside it until then).
    leftBehind += Leftovers(node, before) > 0 ? 1 : 0;
    RemoveLeftovers(node, before);
    if (doors == 0) ++untouched;
    if (doors == static_cast<int>(written.size())) ++whole;
    if (doors > 0 && doors < static_cast<int>(written.size())) ++partial;
  }
  std::printf(
      "%d kills over %.0f us from the write-back's start: %d untouched, %d whole, "
      "%d partly written (%.1f %%), %d files torn, %d kills left a temporary (swept "
      "once stale)\n",
      kills, spread, untouched, whole, partial, 100.0 * partial / std::max(kills, 1), torn,
      leftBehind);
  std::printf("kill window (partly written share of the spread): about %.0f us\n",
              spread * partial / std::max(kills, 1));
  return 0;
}

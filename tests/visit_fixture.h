// A whole visit inside the test program: the BBS's files in a temporary
// folder, a scripted caller and sysop, a fake clock and a recording DSZ.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/caller_flag.h"
#include "common/program_exit.h"
#include "common/text.h"
#include "console/console.h"
#include "door/visit.h"
#include "platform/base/environment.h"
#include "platform/files/file_names.h"
#include "session/session_context.h"
#include "tests/support/fakes.h"

namespace dalwick::testing {

/// One step of a scripted visit: once `expect` has reached the caller's
/// screen (after the previous step's text), the caller types `keys`, the
/// sysop presses `local`, or the carrier drops.
struct Step {
  std::string expect{};
  std::string keys{};
  bool hangUp = false;
  std::string local{};
};

class VisitHarness {
 public:
  VisitHarness(const VisitHarness&) = delete;
  VisitHarness& operator=(const VisitHarness&) = delete;
  VisitHarness() {
    console.messages = &messages;
    char pattern[] = "/tmp/dalwick-visit-XXXXXX";
    dir_ = mkdtemp(pattern);
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    WriteFile("KEY.ZIP", "PK\x03\x04 the registration key");
    doorSys_ = DefaultDoorSys();
    WriteFile("DALWICK.CFG", dir_ + "/DOOR.SYS\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n");
  }
  ~VisitHarness() {
    std::filesystem::current_path(oldDir_);
    std::filesystem::remove_all(dir_);
  }

  /// The 52 DOOR.SYS lines of John Smith on COM1 with 60 minutes left.
  static std::vector<std::string> DefaultDoorSys() {
    return {"COM1:",
            "38400",
            "8",
            "1",
            "38400",
            "Y",
            "N",
            "N",
            "N",
            "John Smith",
            "Springfield",
            "555-1234",
            "555-5678",
            "SECRET",
            "100",
            "5",
            "12/20/93",
            "3600",
            "60",
            "GR",
            "24",
            "N",
            "1,2",
            "1",
            "12/31/99",
            "7",
            "Z",
            "0",
            "0",
            "0",
            "1000",
            "01/01/70",
            "C:\\BBS\\MAIN",
            "C:\\BBS\\GEN",
            "Sam Sysop",
            "Johnny",
            "00:00",
            "Y",
            "N",
            "Y",
            "7",
            "0",
            "12/20/93",
            "11:55",
            "11:00",
            "999",
            "0",
            "0",
            "0",
            "A comment",
            "0",
            "0"};
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }

  /// A flag for `name` on the file `path` (the flagged KEY.ZIP by default).
  static std::string Flag(const std::string& name, const std::string& path) {
    return common::FormatCallerFlag({std::string(79, '-'), name,
                                     "Flag Was Created On: 12-01-1993 At: 10:00:00.", path,
                                     "Your Key, With Thanks"});
  }
  std::string KeyPath() const { return dir_ + "/KEY.ZIP"; }

  /// Runs the door to its end with the script; returns the exit code.
  int Visit(std::vector<Step> script) {
    for (std::size_t i = 0; i < doorSys_.size(); ++i) doorSysText_ += doorSys_[i] + "\r\n";
    WriteFile("DOOR.SYS", doorSysText_);
    doorSysInode_ = InodeOf("DOOR.SYS");
    script_ = std::move(script);
    waiter.onWait = [this](int) { Advance(); };
    session::SessionContext ctx{console, files, env, commandLine};
    door::DoorParts parts{runner, "dsz"};
    const door::VisitEnd end = door::RunVisit(ctx, parts);
    escaped = end.escaped;
    return end.exitCode;
  }

  /// The caller's screen after the last step that ran.
  std::string ReceivedSinceLastStep() const { return line.received.substr(searchFrom_); }
  /// How many steps of the script ran.
  std::size_t StepsRun() const { return next_; }
  /// Number of times `text` reached the caller.
  int CountReceived(std::string_view text) const {
    int n = 0;
    for (std::size_t at = line.received.find(text); at != std::string::npos;
         at = line.received.find(text, at + 1)) {
      ++n;
    }
    return n;
  }
  /// The DOOR.SYS lines as the door left them.
  std::vector<std::string> DoorSysLines() const {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile("DOOR.SYS"));
    std::string l;
    while (common::ReadTextLine(in, l)) lines.push_back(l);
    return lines;
  }
  /// The write-back replaced DOOR.SYS (a new file renamed over it): its bytes
  /// may well be the same, as nothing the BBS reads has to change.
  bool DoorSysRewritten() const { return InodeOf("DOOR.SYS") != doorSysInode_; }
  ino_t InodeOf(const std::string& name) const {
    struct stat st {};
    return stat((dir_ + "/" + name).c_str(), &st) == 0 ? st.st_ino : 0;
  }

  record::CallerSession record;
  FakeLine line;
  platform::CellScreen screen;
  FakeKeyboard keyboard;
  FakeClock clock{12, 0, 0};
  FakeWaiter waiter{clock};
  console::Console console{record, line, screen, keyboard, clock, waiter};
  FakeMessages messages;  // what the door said for the sysop
  platform::MapEnvironment env;
  platform::FileNames files;
  FakeProcessRunner runner;
  std::string commandLine = "DALWICK.CFG";
  std::vector<std::string> doorSys_;
  /// What escaped the door's traps in the last visit (empty for an orderly end).
  std::string escaped;
  /// Runs at every wait of the door, before the script.
  std::function<void()> onEveryWait;

 private:
  void Advance() {
    if (onEveryWait) onEveryWait();
    if (next_ >= script_.size()) return;
    const Step& step = script_[next_];
    const std::size_t at = line.received.find(step.expect, searchFrom_);
    if (at == std::string::npos) return;
    searchFrom_ = at + step.expect.size();
    ++next_;
    line.Type(step.keys);
    if (!step.local.empty()) keyboard.Press(step.local);
    if (step.hangUp) line.carrierLost = true;
  }

  std::string dir_;
  std::filesystem::path oldDir_;
  std::string doorSysText_;
  ino_t doorSysInode_ = 0;
  std::vector<Step> script_;
  std::size_t next_ = 0;
  std::size_t searchFrom_ = 0;
};

/// The harness as a test fixture.
class WholeVisit : public ::testing::Test, public VisitHarness {};

/// What the caller sees at each prompt of a plain (non-ANSI) visit.
inline constexpr const char* kPressEnter = "Press (ENTER) to Continue";
inline constexpr const char* kQuestion = "Do You Want To Download This File? <Y/n>: ";
inline constexpr const char* kMenu = "To Proceed With Download: ";
inline constexpr const char* kFarewell =
    "We Hope That You Enjoy Your Registered File Or Special Program!";

}  // namespace dalwick::testing

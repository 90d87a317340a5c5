// A drop-file test bench: a temporary folder, the console on fakes, the
// session context, and the fixture files the BBSes' drop files are modelled on.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/program_exit.h"
#include "console/console.h"
#include "dropfile/drop_file_context.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/file_names.h"
#include "platform/screen.h"
#include "tests/support/fakes.h"

namespace dalwick::dropfile::testing {

/// The folder of the drop-file fixtures in the source tree.
inline std::string FixtureDir() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests/fixtures/dropfiles")
      .string();
}

/// The bytes of a file.
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

/// A fixture's bytes.
inline std::string Fixture(const std::string& name) {
  return Slurp(FixtureDir() + "/" + name);
}

/// One door run's worth of parts on fakes, working in a fresh temporary
/// folder (also the current directory, where the error log goes).
struct DropFileRig {
  /// Works in a new folder under `base`.
  explicit DropFileRig(const std::string& base = "/tmp") {
    std::string name = base + "/dalwick-dropfile-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) {
      name = "/tmp/dalwick-dropfile-XXXXXX";  // a base we cannot write to: the usual place
      if (mkdtemp(name.data()) == nullptr) std::abort();
    }
    dir = name;
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  ~DropFileRig() {
    std::filesystem::current_path(oldCwd);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  DropFileRig(const DropFileRig&) = delete;
  DropFileRig& operator=(const DropFileRig&) = delete;

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const { return Slurp(Path(name)); }

  /// Names the drop file the way start-up leaves it in the record.
  void UseDropFile(const std::string& name) { session.dropFilePath = Path(name); }

  /// Runs body; the exit code when it ended the program, -1 when it returned.
  template <class F>
  int ExitCodeOf(F&& body) {
    try {
      body();
    } catch (const common::ProgramExit& exit) {
      return exit.exitCode;
    }
    return -1;
  }

  /// What start-up does after the reader: the first-name and local rules and
  /// the first time update, with the door starting now.
  void FinishStartUp() {
    if (session.firstName.empty()) {
      const size_t blank = session.userName.find(' ');
      if (blank != std::string::npos) session.firstName = session.userName.substr(0, blank);
    }
    session.localMode = session.connectSpeed == "LOCAL";
    session.doorStartMinute = static_cast<std::int16_t>(platform::MinuteOfDay(clock));
    record::UpdateSessionTime(session, platform::MinuteOfDay(clock));
  }

  /// The error log's contents.
  std::string ErrorLog() const { return Read("TOLVANE.ERR"); }

  std::string dir;
  std::filesystem::path oldCwd;
  dalwick::testing::FakeClock clock{14, 30, 0};
  dalwick::testing::FakeLine line;
  platform::CellScreen screen;
  dalwick::testing::FakeKeyboard keyboard;
  dalwick::testing::FakeWaiter waiter{clock};
  record::CallerSession session;
  console::Console console{session, line, screen, keyboard, clock, waiter};
  platform::FileNames files;
  platform::MapEnvironment env;
  DropFileContext ctx{console, files, env};
};

}  // namespace dalwick::dropfile::testing

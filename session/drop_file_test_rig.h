// A drop-file test bench on real files: a temporary folder, the console on
// fakes, the session context, and the fixture files the BBSes' drop files are
// modelled on.
#pragma once

#include <chrono>
#include <string>

#include "common/program_exit.h"
#include "console/console.h"
#include "dropfile/codec_rig.h"
#include "dropfile/record_fields_rig.h"
#include "platform/base/clock.h"
#include "platform/base/environment.h"
#include "platform/files/file_names.h"
#include "platform/screen/screen.h"
#include "record/caller_session.h"
#include "session/session_context.h"
#include "tests/support/fakes.h"

namespace dalwick::session::testing {

using dropfile::testing::ExpectFields;
using dropfile::testing::FieldTexts;
using dropfile::testing::Fixture;
using dropfile::testing::FixtureDir;
using dropfile::testing::Slurp;

/// One door run's worth of parts on fakes, working in a fresh temporary
/// folder (also the current directory, where the error log goes).
struct DropFileRig : dropfile::testing::TempFolder {
  /// Works in a new folder under `base`.
  explicit DropFileRig(const std::string& base = "/tmp") : TempFolder(base) {
    console.messages = &messages;
  }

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
  void FinishStartUp() { dropfile::testing::FinishStartUp(session, clock.Now()); }

  /// The error log's contents.
  std::string ErrorLog() const { return Read("TOLVANE.ERR"); }

  dalwick::testing::FakeClock clock{14, 30, 0};
  dalwick::testing::FakeLine line;
  platform::CellScreen screen;
  dalwick::testing::FakeKeyboard keyboard;
  dalwick::testing::FakeWaiter waiter{clock};
  record::CallerSession session;
  console::Console console{session, line, screen, keyboard, clock, waiter};
  dalwick::testing::FakeMessages messages;  // what the door said for the sysop
  platform::FileNames files;
  platform::MapEnvironment env;
  SessionContext ctx{console, files, env};
};

/// The session the sysop changed: the level, the time and every toggle, and
/// seven minutes on.
inline void ChangeLevelTimeAndToggles(DropFileRig& rig) {
  record::CallerSession& s = rig.session;
  s.securityLevel += 1;
  s.sysopTimeAdjust = 10;
  s.screenDisplay = !s.screenDisplay;
  s.printerOn = !s.printerOn;
  s.pageBell = !s.pageBell;
  s.callerAlarm = !s.callerAlarm;
  rig.clock.Advance(std::chrono::minutes(7));
  record::UpdateSessionTime(s, platform::MinuteOfDay(rig.clock));
}

}  // namespace dalwick::session::testing

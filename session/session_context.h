// What start-up, the drop files' reading and writing and session end work with.
#pragma once

#include <functional>
#include <string>

#include "console/console.h"
#include "platform/base/environment.h"
#include "platform/files/file_names.h"
#include "record/caller_session.h"

namespace dalwick::session {

/// The console (with the caller session record in it), the file names layer
/// and the environment; made once by the door and handed down.
struct SessionContext {
  console::Console& console;
  const platform::FileNames& files;
  const platform::Environment& env;
  /// The door's command line as given.
  std::string commandLine{};
  /// Start-up found "LOCAL" on the command line: session end writes nothing back.
  bool localCommandLine = false;
  /// From the end of start-up to the start of session end: a failure in
  /// between still writes the drop file back.
  bool running = false;
  /// How often a record lock another node holds is tried again (the DOS
  /// sharing retry count; the door's main flow sets it before the search).
  int shareRetries = 5;
  /// Runs once start-up has chosen the caller's line from the drop file and
  /// before anything is drawn: main gives up a sysop's terminal that turns
  /// out to be the caller's line.
  std::function<void()> lineChosen{};

  record::CallerSession& record() { return console.session; }
};

}  // namespace dalwick::session

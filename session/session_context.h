// What start-up, the drop files' reading and writing and session end work with.
#pragma once

#include <functional>
#include <string>

#include "console/console.h"
#include "platform/base/environment.h"
#include "platform/files/file_names.h"
#include "platform/line/line_choice.h"
#include "platform/line/line_filter.h"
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
  /// The sysop's settings that choose the caller's line, read once by main.
  platform::LineSettings lineSettings{};
  /// The caller's line's filters, where start-up puts a UTF-8 terminal's
  /// translation; none (a test's line) leaves the terminal as it is.
  platform::LineFilters* lineFilters = nullptr;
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

// What start-up and session end work with.
#pragma once

#include <string>

#include "dropfile/drop_file_context.h"

namespace dalwick::session {

/// The console (with the caller session record in it), the file names layer
/// and the environment the drop files are read and written with; the command
/// line and a pending error besides. Made once by the door and handed down.
struct SessionContext : dropfile::DropFileContext {
  /// The door's command line as given (session end looks for "LOCAL" in it).
  std::string commandLine{};
  /// A run-time error still pending when the session ends (0: none).
  int errNumber = 0;
  int errLine = 0;
};

}  // namespace dalwick::session

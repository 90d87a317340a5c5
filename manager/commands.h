// dalwadd's commands for scripts: add, list, remove and log, without the windowed screen.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "manager/filespec/dos_files.h"
#include "platform/base/clock.h"

namespace dalwick::manager {

/// The exit codes of the commands.
inline constexpr int kExitDone = 0;       // done; list and log printed at least one line
inline constexpr int kExitNoMatch = 1;    // list or log printed nothing; remove found no such flag
inline constexpr int kExitUsage = 2;      // wrong arguments or a text DALWICK.DAT cannot hold
inline constexpr int kExitBadPath = 3;    // add: the path is no existing, readable plain file
inline constexpr int kExitFileError = 4;  // DALWICK.DAT, DALWICK.BAK or DALWICK.LOG unusable

/// The usage text of --help, with the exit codes.
extern const char* const kCommandUsage;

/// True when `word` names one of the commands.
bool IsCommand(std::string_view word);

/// What a command works with: the files of the current folder, the clock for
/// the creation line, and where its output and its messages go.
struct CommandParts {
  DosDisk& disk;
  platform::Clock& clock;
  std::ostream& out;
  std::ostream& err;
};

/// Runs `dalwadd COMMAND ARGS...` (`args` from the command on); the exit code.
int RunCommand(const CommandParts& parts, const std::vector<std::string>& args);

}  // namespace dalwick::manager

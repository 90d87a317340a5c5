// dalwadd's command line: its options, and the commands for scripts (add,
// list, remove, log) as one table that the usage text and the dispatch share.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "manager/filespec/dos_files.h"
#include "platform/base/clock.h"

namespace dalwick::manager {

/// The exit codes of the commands.
inline constexpr int kExitDone = 0;     // done; list and log printed at least one line
inline constexpr int kExitNoMatch = 1;  // list or log printed nothing; remove found no such flag
inline constexpr int kExitUsage =
    2;  // wrong options or arguments, or a text DALWICK.DAT cannot hold
inline constexpr int kExitBadPath = 3;  // add: the path is no existing, readable plain file
inline constexpr int kExitFileError =
    4;  // the folder, DALWICK.DAT, DALWICK.BAK or DALWICK.LOG unusable

/// What a command works with: the files of the current folder, the clock for
/// the creation line, and where its output and its messages go.
struct CommandParts {
  DosDisk& disk;
  platform::Clock& clock;
  std::ostream& out;
  std::ostream& err;
};

/// The usage text of --help: the windowed manager, every command of the
/// table with its arguments and its line of help, the options and the exit codes.
std::string UsageText();

/// The text of --version: the program, its version and its licence.
std::string VersionText();

/// The words before the command, as dalwadd reads them.
struct Options {
  bool help = false;                  // -h, --help
  bool version = false;               // -V, --version
  std::optional<std::string> folder;  // --dir FOLDER, --dir=FOLDER
  /// A word that begins with "-" and is no option, or the problem of one
  /// that is (--dir without its folder); empty when all is well.
  std::string problem;
  /// The command and its arguments; empty for the windowed manager.
  std::vector<std::string> command;
};

/// Reads the options from the first word on (argv without the program);
/// options stand before the command ("--" ends them), so a TEXT or a NAME
/// after it may begin with "-".
Options ParseOptions(const std::vector<std::string>& args);

/// A usage error: "dalwadd: PROBLEM", the hint of --help, exit code 2.
int UsageError(std::ostream& err, std::string_view problem);

/// Runs `dalwadd COMMAND ARGS...` (`args` from the command on); the exit code.
int RunCommand(const CommandParts& parts, const std::vector<std::string>& args);

}  // namespace dalwick::manager

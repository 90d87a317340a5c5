// The first word every program answers alike: -h/--help, -V/--version, and
// a word that looks like an option and is none of the program's.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dalwick::common {

/// The exit code of a usage error (an unknown option), as GNU programs have it.
inline constexpr int kUsageError = 2;

/// A program as its first word sees it.
struct ProgramInfo {
  std::string_view name;   // "dalwick"
  std::string_view usage;  // the --help text, ending in a newline
  /// The options of the program's own that may stand first ("--check").
  std::span<const std::string_view> ownOptions = {};
};

/// What main prints and returns instead of running.
struct UsageAnswer {
  int exitCode = 0;
  std::string out;  // for standard output
  std::string err;  // for standard error
};

/// The answer when the first word is -h or --help (the usage), -V or
/// --version (the version text), or any other word beginning with "-" that
/// is none of the program's own options (an unknown option, exit 2, with a
/// hint of --help). Nothing for every other word: the program reads it.
std::optional<UsageAnswer> AnswerUsage(const ProgramInfo& program, std::string_view firstWord);

/// --version in the GNU form: the name, the package and the version, the
/// licence line and the warranty note.
std::string VersionText(std::string_view programName);

/// A usage error as every program tells it on standard error: the problem
/// and a hint of --help.
std::string UsageErrorText(std::string_view programName, std::string_view problem);

}  // namespace dalwick::common

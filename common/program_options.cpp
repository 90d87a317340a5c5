// The first word every program answers alike: -h/--help, -V/--version, and
// a word that looks like an option and is none of the program's.
#include "common/program_options.h"

#include <algorithm>

namespace dalwick::common {

// These functions build the texts and exit codes for a program's first word but print nothing;
// main gets them back as a UsageAnswer. AnswerUsage tries help, then version, then the program's
// own options, and uses the other two functions for its texts.
std::string VersionText(std::string_view programName) {
  std::string text(programName);
  text += " (Dalwick) " DALWICK_VERSION "\n";
  text +=
      "License MIT: <https://opensource.org/licenses/MIT>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  return text;
}

std::string UsageErrorText(std::string_view programName, std::string_view problem) {
  const std::string name(programName);
  return name + ": " + std::string(problem) + "\nTry '" + name + " --help'.\n";
}

std::optional<UsageAnswer> AnswerUsage(const ProgramInfo& program, std::string_view firstWord) {
  // Help and version come before ownOptions, so a program listing "-h" as its own would still get
  // the usage text.
  if (firstWord == "-h" || firstWord == "--help") {
    return UsageAnswer{.exitCode = 0, .out = std::string(program.usage), .err = {}};
  }
  if (firstWord == "-V" || firstWord == "--version") {
    return UsageAnswer{.exitCode = 0, .out = VersionText(program.name), .err = {}};
  }
  // An empty word does not start with "-" and is left to the program, while a lone "-" is refused.
  if (!firstWord.starts_with('-') ||
      std::ranges::find(program.ownOptions, firstWord) != program.ownOptions.end()) {
    return std::nullopt;
  }
  return UsageAnswer{
      .exitCode = kUsageError,
      .out = {},
      .err = UsageErrorText(program.name, "unknown option '" + std::string(firstWord) + "'")};
}

}  // namespace dalwick::common

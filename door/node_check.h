// dalwick --check: a node's set-up checked without a caller, one line per
// item, nothing written.
#pragma once

#include <string>
#include <vector>

#include "platform/base/clock.h"
#include "platform/base/environment.h"
#include "platform/files/file_names.h"

namespace dalwick::door {

/// One item of the check: what was looked at and OK or the problem, or an
/// answer that is no problem ("none waits").
struct CheckLine {
  std::string item;
  std::string problem;      // empty: OK
  std::string answer = {};  // shown in place of OK when there is no problem
  bool ok() const { return problem.empty(); }
  /// "item: OK", "item: answer" or "item: problem".
  std::string Text() const;
};

/// What the check looks at: the configuration file as the command line names
/// it, the settings, and the protocol driver the door would run.
struct NodeCheckInput {
  std::string configPath;
  const platform::Environment& env;
  const platform::FileNames& files;
  std::string dszProgram;
  platform::Clock& clock;
};

/// Checks the configuration file and its lines (a marker whose variable is
/// unset or empty named), the drop file (exists, readable, writable for the
/// write-back, format known) and its caller, the flag waiting for that caller,
/// DALWICK.DAT (whole records, every flagged file found), the protocol driver
/// and lrzsz, the settings (every DALWICK_ word a known one, the drive
/// folders), and the caller's line the settings or the drop file give.
std::vector<CheckLine> CheckNode(const NodeCheckInput& input);

}  // namespace dalwick::door

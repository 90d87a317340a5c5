// Where the door's one-line messages go: standard error when it is the
// sysop's, else the log the sysop reads (DALWICK_MESSAGE_LOG, or TOLVANE.ERR
// beside DALWICK.LOG).
#pragma once

#include <string>

#include "platform/base/environment.h"
#include "platform/files/file_names.h"
#include "platform/terminal/error_output.h"

namespace dalwick::door {

/// The messages' destination for a door whose standard error leads `where`.
struct MessageRoute {
  /// Why standard error may be the caller's; empty when it is the sysop's.
  std::string why;
  /// The log the messages go to instead (set even when `why` is empty).
  std::string logPath;

  bool toLog() const { return !why.empty(); }
  /// In words for --check: "standard error", or the log and why.
  std::string Text() const;
};

/// Decides the route: DALWICK_MESSAGE_LOG names the log (a host path),
/// else TOLVANE.ERR as the door's files name it.
MessageRoute RouteMessages(const platform::ErrorOutput& where, const platform::Environment& env,
                           const platform::FileNames& files);

}  // namespace dalwick::door

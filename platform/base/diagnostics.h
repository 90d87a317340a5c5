// The one place the programs' one-line messages for the sysop go: standard
// error, or a log the sysop reads when standard error may be the caller's.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/clock.h"

namespace dalwick::platform {

/// Where the one-line messages for the sysop go ("dalwick: cannot run the
/// protocol driver ..."). main binds the program's sink and hands it on;
/// tests hand in one that keeps the lines.
class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  /// One message, without its line end.
  virtual void Say(std::string_view message) = 0;
};

/// Standard error as it stands: for programs the sysop runs at a terminal, and
/// the default of what main has not bound.
Diagnostics& StandardError();

/// The door's sink: standard error until RouteToFile, then a log file the
/// sysop reads, each line with the date and time in front, and standard error
/// itself pointed at that file, so that no other word (a library's, a
/// sanitizer's) reaches the caller either.
class MessageSink : public Diagnostics {
 public:
  explicit MessageSink(const Clock& clock) : clock_(clock) {}
  void Say(std::string_view message) override;
  /// Sends every message from now on to `path` (appended, created as the
  /// door's other logs are); `why` says why standard error is left. A file that cannot be
  /// opened leaves standard error on /dev/null rather than on the caller.
  void RouteToFile(const std::string& path, const std::string& why);
  bool Routed() const { return !file_.empty(); }
  /// Where the messages go, in words ("standard error", or the file and why).
  std::string Destination() const;

 private:
  const Clock& clock_;
  std::string file_;
  std::string why_;
};

}  // namespace dalwick::platform

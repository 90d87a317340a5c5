// The lrzsz sender as a child of the adapter: started on the caller's line,
// its error output on a pipe to the adapter, and ended for sure.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/base/unique_fd.h"

namespace dalwick::driver {

struct SenderStart {
  const char* program;  // sx, sb or sz, looked up on the PATH
  std::string path;     // the file, always one argument after "--"
  int file = -1;        // a descriptor the sender inherits (the file the path leads to)
  int input = 0;        // what the sender reads: the line or the relay's end
  bool verbose = true;  // -vv (progress on the error output), else -q
};

class SenderProcess {
 public:
  /// Starts the sender; it dies with the adapter, whatever ends the adapter.
  explicit SenderProcess(const SenderStart& start);
  ~SenderProcess();
  SenderProcess(const SenderProcess&) = delete;
  SenderProcess& operator=(const SenderProcess&) = delete;

  /// False when no process could be made (the error is on standard error).
  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  /// The read end of the sender's error output (it never blocks); -1 once it
  /// has ended.
  int errorOutput() const { return errorOut_.get(); }
  void CloseErrorOutput();
  /// Collects the sender if it has ended; true once it has.
  bool Reap();
  bool ended() const { return status_.has_value(); }
  /// The exit status, 128 + signal for a killed sender.
  int status() const { return status_.value_or(1); }
  /// Asks the sender to end (SIGTERM); after `grace` Escalate kills it.
  void Stop();
  /// SIGKILL when Stop was more than a second ago and it still runs.
  void Escalate(std::chrono::steady_clock::time_point now);
  bool stopping() const { return stopAt_.has_value(); }
  /// When Escalate next has something to do; nullopt if nothing.
  std::optional<std::chrono::steady_clock::time_point> EscalateAt() const;

 private:
  pid_t pid_ = -1;
  platform::UniqueFd errorOut_;
  std::optional<int> status_;
  std::optional<std::chrono::steady_clock::time_point> stopAt_;
  bool killed_ = false;
};

}  // namespace dalwick::driver

// Running another program: the protocol driver and the sysop's shell.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line/line.h"
#include "platform/line/waiter.h"

namespace dalwick::platform {

/// A protocol driver's run on the caller's line.
struct DriverRun {
  std::vector<std::string> argv;
  /// The caller's line as the driver's standard input and output; its
  /// hang-up ends the driver.
  ChildHandles io;
  /// Added to the door's environment for the driver ("NAME=value").
  std::vector<std::string> environment{};
  /// Each line the driver writes on its standard error, without the LF.
  std::function<void(std::string_view)> onErrorLine{};
  /// A driver that has written a line and then nothing for this long is hung
  /// and is ended; zero for no limit.
  std::chrono::milliseconds silenceLimit{0};
  /// Served while the driver runs (the attach socket): its readiness is
  /// watched, and the work it holds is done whenever the driver's words have
  /// been taken, so a viewer sees each redraw of the progress as it is made.
  WaitSource* serve = nullptr;
};

/// How a driver's run ended.
struct DriverOutcome {
  /// The exit status, 128 + signal for a killed driver, -1 when it did not start.
  int status = -1;
  /// Why it did not start (an errno value), else 0.
  int startError = 0;
  /// The caller's line hung up and the driver was ended.
  bool hungUp = false;
  /// The driver was silent past the limit and was ended.
  bool silent = false;
};

/// Runs a program without a shell and waits for it.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  /// argv[0] is the program (looked up on PATH when it has no "/"). The child
  /// gets `io` as standard input and output (-1 keeps the parent's). Returns
  /// the exit status, 128 + signal for a killed child, -1 when it could not start.
  virtual int Run(const std::vector<std::string>& argv, ChildHandles io) = 0;
  /// Runs a protocol driver in a process group of its own and waits for it,
  /// watching the caller's line meanwhile: a hang-up ends the whole group
  /// within a second. The driver dies with the door, and when the door is
  /// ended by a signal the group is ended first. No process of the group
  /// outlives the call.
  virtual DriverOutcome RunDriver(const DriverRun& run) = 0;
};

/// fork and exec.
class PosixProcessRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>& argv, ChildHandles io) override;
  DriverOutcome RunDriver(const DriverRun& run) override;
};

}  // namespace dalwick::platform

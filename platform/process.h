// Running another program: the protocol driver and the sysop's shell.
#pragma once

#include <string>
#include <vector>

#include "platform/line.h"

namespace dalwick::platform {

/// Runs a program without a shell and waits for it.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  /// argv[0] is the program (looked up on PATH when it has no "/"). The child
  /// gets `io` as standard input and output (-1 keeps the parent's). Returns
  /// the exit status, 128 + signal for a killed child, -1 when it could not start.
  virtual int Run(const std::vector<std::string>& argv, ChildHandles io) = 0;
};

/// fork and exec.
class PosixProcessRunner : public ProcessRunner {
 public:
  int Run(const std::vector<std::string>& argv, ChildHandles io) override;
};

}  // namespace dalwick::platform

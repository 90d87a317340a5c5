// A program the whole-program tests start with chosen descriptors, and wait for.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dalwick::testing {

/// A child process: `argv` run in `cwd` with `fds` put on the given numbers
/// (0, 1, 3, ...), /dev/null on 0-2 where none is given and nothing else
/// open, in a session of its own (no controlling terminal, unless
/// `controllingTerminal`: then its standard input, a pty, becomes it). Killed
/// with SIGKILL if it is still running when the object goes.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
        const std::filesystem::path& cwd, const std::vector<std::pair<int, int>>& fds,
        bool controllingTerminal = false);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  /// The exit status (128 + the signal for a killed child), or nullopt when
  /// it has not ended within `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit = std::chrono::seconds(15));
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

}  // namespace dalwick::testing

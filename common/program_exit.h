// The one way a program ends "at once": unwinding to main with the exit code.
#pragma once

namespace dalwick::common {

/// Thrown by session end and the run-time error handler after their work is
/// done; only main (and a test harness standing in for it) catches it.
struct ProgramExit {
  int exitCode = 0;
};

}  // namespace dalwick::common

// Running the sysop's shell (F5) where the sysop sees it, never on the caller's line.
#pragma once

namespace dalwick::platform {

/// The sysop's shell: on the local terminal, or in an attached viewer's own
/// terminal. The door calls it with both screens saved, and shows the caller
/// that the sysop is away until it returns.
class SysopShell {
 public:
  virtual ~SysopShell() = default;
  /// Runs the shell and returns once it has ended; false when none could be
  /// started (no terminal, no program).
  virtual bool RunShell() = 0;
};

}  // namespace dalwick::platform

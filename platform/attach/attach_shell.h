// F5's shell where the sysop pressed it: the door's own terminal, or an
// attached viewer's.
#pragma once

#include "platform/attach/attach_server.h"
#include "platform/line/line.h"
#include "platform/process/sysop_shell.h"

namespace dalwick::platform::attach {

/// Runs the sysop's shell in the viewer's own terminal when the key came from
/// the viewer (the viewer process starts it; the door waits for its end),
/// else on the door's terminal.
class AttachShell : public SysopShell {
 public:
  AttachShell(const AttachKeyboard& keys, AttachServer& server, SysopShell& local, const Line& line)
      : keys_(keys), server_(server), local_(local), line_(line) {}
  bool RunShell() override;

 private:
  const AttachKeyboard& keys_;
  AttachServer& server_;
  SysopShell& local_;
  const Line& line_;
};

}  // namespace dalwick::platform::attach

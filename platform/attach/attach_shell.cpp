// F5's shell on the terminal the key came from.
#include "platform/attach/attach_shell.h"

namespace dalwick::platform::attach {

bool AttachShell::RunShell() {
  if (keys_.LastFromViewer() && server_.HasViewer()) {
    return server_.RunViewerShell(line_.WaitHandle());
  }
  return local_.RunShell();
}

}  // namespace dalwick::platform::attach

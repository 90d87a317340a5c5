// Closing the descriptor a UniqueFd holds.
#include "platform/unique_fd.h"

#include <unistd.h>

namespace dalwick::platform {

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) close(fd_);
  fd_ = fd;
}

}  // namespace dalwick::platform

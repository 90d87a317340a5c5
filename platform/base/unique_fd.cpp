// Closing the descriptor a UniqueFd holds; pipes made of two.
#include "platform/base/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

namespace dalwick::platform {

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) close(fd_);
  fd_ = fd;
}

std::optional<PipeEnds> MakePipe(int flags) {
  int ends[2];
  if (pipe2(ends, flags) != 0) return std::nullopt;
  return PipeEnds{.read = UniqueFd(ends[0]), .write = UniqueFd(ends[1])};
}

}  // namespace dalwick::platform

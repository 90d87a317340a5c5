// The offered file's identity and its one open for the transfer.
#include "door/offered_file.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace dalwick::door {

std::optional<FileIdentity> IdentityOf(const std::string& hostPath) {
  struct stat st {};
  // Any stat failure, an unsearchable folder as much as a missing file, comes back as nullopt.
  if (hostPath.empty() || stat(hostPath.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{.device = st.st_dev, .inode = st.st_ino};
}

platform::UniqueFd OpenOfferedFile(const std::string& hostPath,
                                   const std::optional<FileIdentity>& offered) {
  if (hostPath.empty()) return {};
  // O_NONBLOCK lets the open of a FIFO without a writer return at once, so the S_ISREG test below
  // can refuse it.
  platform::UniqueFd fd(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!fd || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  // With no known identity, any regular file passes.
  if (offered && !(FileIdentity{.device = st.st_dev, .inode = st.st_ino} == *offered)) return {};
  return fd;
}

}  // namespace dalwick::door

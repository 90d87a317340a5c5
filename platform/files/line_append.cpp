// Whole lines appended to a shared file: one write, and a short one taken back.
#include "platform/files/line_append.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/unique_fd.h"
#include "platform/files/file_names.h"

namespace dalwick::platform {

int AppendWhole(int fd, std::string_view bytes) {
  if (bytes.empty()) return 0;
  ssize_t n;
  while ((n = write(fd, bytes.data(), bytes.size())) < 0 && errno == EINTR) {
  }
  if (n == static_cast<ssize_t>(bytes.size())) return 0;
  const int err = n < 0 ? errno : ENOSPC;
  if (n > 0) {
    // Taken back only while it is still the end of the file: another node's
    // line written after it must not be cut.
    struct stat st {};
    const off_t end = lseek(fd, 0, SEEK_CUR);
    if (end >= n && fstat(fd, &st) == 0 && end == st.st_size) (void)!ftruncate(fd, end - n);
  }
  return err;
}

void AppendLine(const std::string& hostPath, std::string_view line) {
  const UniqueFd fd(open(hostPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0664));
  if (!fd) throw FileFailure{RunTimeErrorNumber(errno, hostPath)};
  if (const int err = AppendWhole(fd.get(), line); err != 0) {
    throw FileFailure{RunTimeErrorNumber(err)};
  }
}

}  // namespace dalwick::platform

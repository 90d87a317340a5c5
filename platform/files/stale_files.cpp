// The rule for what a killed process left behind.
#include "platform/files/stale_files.h"

#include <unistd.h>

#include <ctime>

namespace dalwick::platform {

bool IsStale(const struct stat& st) {
  const auto staleAfter = std::chrono::duration_cast<std::chrono::seconds>(kStaleAfter).count();
  return st.st_uid == geteuid() && std::time(nullptr) - st.st_mtime >= staleAfter;
}

}  // namespace dalwick::platform

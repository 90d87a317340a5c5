// A file's descriptors in another process, from /proc.
#include "driver/held_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/base/unique_fd.h"

namespace dalwick::driver {

bool HeldFile::HeldBy(pid_t pid) const {
  platform::UniqueFd folder(
      open(("/proc/" + std::to_string(pid) + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return true;
  DIR* entries = fdopendir(folder.get());
  if (entries == nullptr) return true;
  folder.Release();
  bool held = false;
  while (const dirent* entry = readdir(entries)) {
    if (entry->d_name[0] == '.' || entry->d_name == inherited_) continue;
    struct stat target {};
    // Followed to what the descriptor names: the file itself, wherever the
    // path led.
    if (fstatat(dirfd(entries), entry->d_name, &target, 0) != 0) {
      if (errno == ENOENT) continue;  // closed since the folder was read
      held = true;                    // not to be looked at: as good as held
      break;
    }
    if (target.st_dev == device_ && target.st_ino == inode_) {
      held = true;
      break;
    }
  }
  closedir(entries);
  return held;
}

}  // namespace dalwick::driver

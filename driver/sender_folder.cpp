// The sender's private folder, its lock, and the sweep of those left behind.
#include "driver/sender_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/files/stale_files.h"

namespace dalwick::driver {
namespace {

constexpr std::string_view kPrefix = "dszlrz.";

// mkdtemp's names: the prefix and six characters.
bool IsFolderName(std::string_view name) {
  return name.size() == kPrefix.size() + 6 && name.substr(0, kPrefix.size()) == kPrefix;
}

// The names in the folder open on `fd`; nullopt if it cannot be read or holds
// anything an adapter does not put there (only symbolic links).
std::optional<std::vector<std::string>> LinksIn(int fd) {
  const int copy = dup(fd);
  if (copy < 0) return std::nullopt;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    close(copy);
    return std::nullopt;
  }
  std::optional<std::vector<std::string>> links(std::in_place);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
      links.reset();
      break;
    }
    links->emplace_back(name);
  }
  closedir(dir);
  return links;
}

}  // namespace

void SweepLeftFolders(const std::string& parent) {
  DIR* dir = opendir(parent.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = readdir(dir)) {
    if (!IsFolderName(entry->d_name)) continue;
    // Not a link to a folder elsewhere: the folder itself, and ours.
    platform::UniqueFd folder(
        openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!folder || fstat(folder.get(), &st) != 0) continue;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    // A live adapter holds its folder's lock; the kernel lets go of a dead one's.
    if (flock(folder.get(), LOCK_EX | LOCK_NB) != 0) continue;
    const std::optional<std::vector<std::string>> links = LinksIn(folder.get());
    if (!links || (links->empty() && !platform::IsStale(st))) continue;
    for (const std::string& link : *links) unlinkat(folder.get(), link.c_str(), 0);
    unlinkat(dirfd(dir), entry->d_name, AT_REMOVEDIR);
  }
  closedir(dir);
}

std::optional<SenderFolder> SenderFolder::Make() {
  // mkdtemp makes it 0700: no one else may put a name in it or change the
  // link. In $TMPDIR, else (or when that fails) in /tmp.
  const char* tmp = std::getenv("TMPDIR");
  for (const char* base : {tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp", "/tmp"}) {
    SweepLeftFolders(base);
    std::string pattern = std::string(base) + "/" + std::string(kPrefix) + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) continue;
    platform::UniqueFd lock(open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (lock && flock(lock.get(), LOCK_EX) == 0) return SenderFolder(pattern, std::move(lock));
    rmdir(pattern.c_str());
  }
  return std::nullopt;
}

SenderFolder::SenderFolder(std::string path, platform::UniqueFd lock)
    : path_(std::move(path)), lock_(std::move(lock)) {}

SenderFolder::SenderFolder(SenderFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::move(other.lock_)), link_(std::move(other.link_)) {
  other.path_.clear();
  other.link_.clear();
}

SenderFolder::~SenderFolder() {
  if (!link_.empty()) unlink(link_.c_str());
  if (!path_.empty()) rmdir(path_.c_str());
}

std::string SenderFolder::Link(const std::string& name, const std::string& target) {
  if (!link_.empty()) return {};
  const std::string link = path_ + "/" + name;
  if (symlink(target.c_str(), link.c_str()) != 0) return {};
  link_ = link;
  return link_;
}

}  // namespace dalwick::driver

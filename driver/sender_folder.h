// The private folder in which the sender finds the file: made 0700 in $TMPDIR
// (else /tmp), locked for as long as the adapter that made it lives, and
// removed as that adapter ends. An adapter killed outright (SIGKILL) cannot
// remove its folder, and the lock is what tells the next one so: it sweeps
// the folders of this naming that are this user's and that no live adapter
// holds.
#pragma once

#include <optional>
#include <string>

#include "platform/base/unique_fd.h"

namespace dalwick::driver {

class SenderFolder {
 public:
  /// A new folder, once those killed adapters left beside it are swept;
  /// nullopt if none can be made.
  static std::optional<SenderFolder> Make();

  SenderFolder(SenderFolder&& other) noexcept;
  SenderFolder& operator=(SenderFolder&&) = delete;
  ~SenderFolder();

  const std::string& path() const { return path_; }

  /// A symbolic link in the folder, `name` to `target`: its path, or empty if
  /// it cannot be made. One link for each folder.
  std::string Link(const std::string& name, const std::string& target);

 private:
  SenderFolder(std::string path, platform::UniqueFd lock);

  std::string path_;
  platform::UniqueFd lock_;  // the folder itself, open and locked
  std::string link_;
};

/// Removes from `parent` the folders of this naming that killed adapters
/// left: this user's, not locked, holding nothing but the link (an empty one
/// only once stale, since an adapter makes its folder before it locks it).
void SweepLeftFolders(const std::string& parent);

}  // namespace dalwick::driver

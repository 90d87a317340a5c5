// The file a transfer sends: one descriptor, opened and checked once, and a
// name for the sender that leads to that descriptor and to nothing else.
// Whatever the file's path names later (a file put in its place, a link
// turned to another file), the sender reads what was checked.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

#include "driver/sender_folder.h"
#include "platform/base/unique_fd.h"

namespace dalwick::driver {

class SentFile {
 public:
  /// The file at `path`, or the descriptor the door opened on it and handed
  /// over (`handed`, which this object then owns): only a regular file that
  /// can be read. nullopt for anything else, with the reason in `why`.
  static std::optional<SentFile> Open(const std::string& path, std::optional<int> handed,
                                      std::string& why);

  SentFile(SentFile&& other) noexcept;
  SentFile& operator=(SentFile&&) = delete;
  ~SentFile();

  int fd() const { return fd_.get(); }
  std::uint64_t size() const { return size_; }
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }

  /// The path the sender opens: a link in a private folder of the adapter's
  /// (driver/sender_folder.h), under the file's own name, to the descriptor
  /// the sender inherits (its /proc/self/fd entry). Made on the first call;
  /// empty if it cannot be.
  const std::string& SenderPath();

 private:
  SentFile(platform::UniqueFd fd, std::string name, const struct stat& st);

  platform::UniqueFd fd_;
  std::string name_;  // the file's own name, the last part of its path
  std::uint64_t size_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::optional<SenderFolder> folder_;
  std::string senderPath_;
};

}  // namespace dalwick::driver

// A whole file replaced at once: the new content goes to a temporary beside
// the file and is renamed over it, so a reader sees the old file or the new
// one, never half of either, and a crash leaves the old file whole.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/clock.h"
#include "platform/base/unique_fd.h"

namespace dalwick::platform {

/// One replacement of the file at a host path. The constructor follows
/// symlinks to the file they name (the link stays, the file it names gets
/// the new content), removes temporaries of this naming that a killed process
/// left in that folder (stale: platform/files/stale_files.h), and creates the
/// temporary beside the file with mode 0600 (a drop file holds the caller's
/// password). Commit flushes it, gives it the old file's mode, owner and
/// group as far as the user may, renames it over the file and flushes the
/// folder. Without a Commit (a failure, an exception, or a signal that ends
/// the process: platform/base/signals.h) the temporary is removed and the old
/// file is untouched. Failures throw FileFailure; a write past the file-size
/// limit is the full disk's (SIGXFSZ is ignored).
class AtomicFile {
 public:
  /// The temporaries' names: this prefix and six characters.
  static constexpr std::string_view kTemporaryPrefix = ".dalwick-";

  explicit AtomicFile(const std::string& hostPath);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  /// Appends bytes to the new content.
  void Write(std::string_view bytes);
  /// Puts the new content in place of the old.
  void Commit();

  /// The file that is replaced (the path given, symlinks followed).
  const std::string& target() const { return target_; }
  /// The temporary's path (empty once committed or removed).
  const std::string& temporary() const { return temporary_; }

  /// The whole replacement: `bytes` in place of the file at `hostPath`.
  static void Replace(const std::string& hostPath, std::string_view bytes);

 private:
  void Discard();

  std::string target_;
  std::string temporary_;
  UniqueFd fd_;
};

/// A whole file written back: AtomicFile::Replace, or, where the folder
/// refuses the temporary (permission denied) but the file itself may be
/// written (a root-owned node folder holding a 0666 drop file),
/// RewriteFileInPlace (its lock retried `shareRetries` times). Throws FileFailure.
void ReplaceOrRewriteInPlace(const std::string& hostPath, std::string_view bytes, int shareRetries,
                             Clock& clock);

}  // namespace dalwick::platform

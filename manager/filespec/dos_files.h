// findfile: the manager's DOS file services on the host: existence, directory
// search, delete, directory test, and the current drive and directory as DOS shows them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_names.h"

namespace dalwick::manager {

/// The DOS codes the file services report: 0 success, 2 file not found,
/// 3 path not found, 4 too many open files, 5 access denied, 18 no more
/// files, 19 + a critical-error code for what DOS would have asked about
/// (19 write-protected, 21 drive not ready, 31 general failure), 39 disk full.
int DosErrorCode(int errnoValue);

/// The drives and their current directories as DOS shows them on this host:
/// the process's working directory is the current directory of the drive
/// whose mapped folder holds it (drive C: when no mapping does). C: and every
/// drive mapped onto an existing folder exist; other drives do not.
class DosDisk {
 public:
  explicit DosDisk(const platform::FileNames& names) : names_(names) {}

  /// The host path of a DOS name (relative names stay relative to the working directory).
  std::string HostPath(std::string_view name) const;

  /// The letter of the current drive.
  char Drive();
  /// The current directory of `letter` ("\" for the root, "\REG"); empty when there is no such
  /// drive.
  std::string Directory(char letter);
  /// Makes `letter` current; false (nothing changed) when it cannot be.
  bool Select(char letter);
  /// True when the drive exists.
  bool DriveExists(char letter);

 private:
  std::string WorkingDirectory() const;

  const platform::FileNames& names_;
  char current_ = 0;
  std::map<char, std::string> directories_;  // of the drives not current
};

/// A directory search in progress and its last match: what the disk transfer
/// area held after find-first and find-next.
struct SearchRecord {
  std::uint8_t attribute = 0;
  std::uint16_t dosTime = 0;  // bits 11-15 hours, 5-10 minutes, 0-4 seconds / 2
  std::uint16_t dosDate = 0;  // bits 9-15 year - 1980, 5-8 month, 0-4 day
  std::int64_t size = 0;
  std::string name;
  // The search itself.
  std::string hostDirectory;
  std::vector<std::string> pending;
};

/// DOS's "no more files", the end of every search.
inline constexpr int kNoMoreFiles = 18;

/// True when the DOS name can be opened for reading (no directory, no
/// wildcards): platform::FileExists on the host path the name stands for.
bool FileExists(DosDisk& disk, std::string_view name);

/// True when the DOS name is a plain file this user can read, checked on the
/// opened handle (a pipe, a device or a directory is none, and is never waited on).
bool IsReadablePlainFile(DosDisk& disk, std::string_view name);

/// Starts a search for `spec` (wildcards in the name) in the caller's record;
/// attribute 0 finds normal files, 0x10 adds directories. Returns 0 with the
/// first match in `record`, or the DOS code: 2, 3, 5, 18 and so on.
int FindFirst(DosDisk& disk, SearchRecord& record, std::string_view spec, int attribute);
/// The next match of the same search; 0, or 18 when there are no more.
int FindNext(SearchRecord& record);

/// Name and extension of the match.
std::string SearchName(const SearchRecord& record);
/// Size of the match in bytes.
std::int64_t SearchSize(const SearchRecord& record);
/// Time of last change as HH:MM:SS, in the even seconds DOS stores.
std::string SearchTime(const SearchRecord& record);

/// Deletes a file; 0 or the DOS code (2 for an empty name).
int DeleteFile(DosDisk& disk, std::string_view name);

/// True when the path names an existing directory.
bool IsDirectory(DosDisk& disk, std::string_view path);

/// The letter of the current drive as a one-character string.
std::string CurrentDrive(DosDisk& disk);
/// The current directory of a drive (empty: the current one) with its leading
/// backslash, in upper case; empty for a drive that does not exist.
std::string CurrentDirectory(DosDisk& disk, std::string_view drive);
/// Makes the drive current; empty or impossible drives change nothing.
void SelectDrive(DosDisk& disk, std::string_view drive);

}  // namespace dalwick::manager

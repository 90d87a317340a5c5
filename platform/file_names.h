// DOS file names on a Linux file system, and the file operations built on them
// (a whole file replaced at once is platform/atomic_file.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/environment.h"

namespace dalwick::platform {

/// Turns the DOS names the programs spell (DALWICK.DAT, C:\REG\KEY.ZIP) into
/// host paths: "\" becomes "/", a drive letter maps to a directory (every
/// drive is "/" unless DALWICK_DRIVE_<letter> names another), and each
/// component that does not exist as spelled is looked up without regard to
/// case. A Linux path typed by the sysop works as typed.
class FileNames {
 public:
  FileNames() = default;
  /// Reads the drive map from DALWICK_DRIVE_A .. DALWICK_DRIVE_Z.
  explicit FileNames(const Environment& env);

  /// The host path for a DOS or host name. A component found nowhere keeps
  /// its spelling, so a file the program creates gets the name as spelled.
  std::string HostPath(std::string_view name) const;

  /// Maps drive `letter` (A..Z) onto a host directory.
  void MapDrive(char letter, std::string directory);
  /// The host directory of a drive.
  std::string DriveRoot(char letter) const;
  /// The drive whose directory holds `hostPath` best (longest mapped prefix), 'C' if none.
  char DriveOf(std::string_view hostPath) const;

 private:
  std::map<char, std::string> drives_;
};

/// The run-time error number (the door's error table) for a host error:
/// a missing file 53, a full disk 61, permission denied 70, a missing
/// directory 76, a device error 57, and so on.
int RunTimeErrorNumber(const std::error_code& error);
/// The same for an errno value.
int RunTimeErrorNumber(int errnoValue);
/// The same for a failure on `hostPath`: a name whose folder is missing is
/// "Path not found" (76) rather than a missing file.
int RunTimeErrorNumber(int errnoValue, const std::string& hostPath);

/// A host failure carrying its run-time error number, thrown by the file
/// helpers below and caught by the trap of the module that called them.
struct FileFailure {
  int errNumber = 0;
};

/// A host path as a message names it: a relative one with the folder it is
/// in ("DALWICK.DAT in /srv/bbs/doors/dalwick"), any other as it stands.
std::string PathInFolder(const std::string& hostPath);

/// True when the host path can be opened for reading.
bool FileExists(const std::string& hostPath);

/// The size of a regular file that can be opened for reading, checked on the
/// opened handle (opened without waiting, so a FIFO never blocks); nullopt
/// for anything else: missing, unreadable, a FIFO, a device, a folder.
std::optional<std::uint64_t> SendableFileSize(const std::string& hostPath);

/// The whole file; throws FileFailure.
std::string ReadWholeFile(const std::string& hostPath);

/// Returns when `hostPath` is a plain file that can be opened for reading,
/// found without waiting (a FIFO with no writer would hold a plain open for
/// ever); throws FileFailure: the open's error, a folder's, or Bad File Mode
/// (54) for a pipe or a device.
void RequirePlainFile(const std::string& hostPath);

/// Appends one line (the caller adds the line end) with a single write to the
/// file opened for appending, creating it; throws FileFailure.
void AppendLine(const std::string& hostPath, std::string_view line);

}  // namespace dalwick::platform

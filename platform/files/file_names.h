// DOS file names on a Linux file system, and the file operations built on them
// (a whole file replaced at once is platform/atomic_file.h).
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/base/environment.h"
#include "platform/base/unique_fd.h"

namespace dalwick::platform {

/// Whether a FileNames looks a name up again each time it is asked, or
/// remembers what it found for the life of the program (the door: one caller's
/// visit, in which the drop file's path is asked for at start-up and again at
/// the write-back).
enum class Lookups { kEachTime, kOnce };

/// Turns the DOS names the programs spell (DALWICK.DAT, C:\REG\KEY.ZIP) into
/// host paths: "\" becomes "/", a drive letter maps to a directory (every
/// drive is "/" unless DALWICK_DRIVE_<letter> names another), and each
/// component that does not exist as spelled is tried in lower case, then
/// looked up without regard to case. On a drive, as on DOS, ".." never
/// climbs above the drive's root (C:\.. is C:\, also for a name relative to a
/// folder of a mapped drive). A Linux path typed by the sysop works as typed. With Lookups::kOnce
/// each folder and file found is remembered, so no folder is searched twice; a name found nowhere
/// is looked for again next time (it may have been created since). Not for use from two threads at
/// once.
class FileNames {
 public:
  FileNames() = default;
  /// Reads the drive map from DALWICK_DRIVE_A .. DALWICK_DRIVE_Z.
  explicit FileNames(const Environment& env, Lookups lookups = Lookups::kEachTime);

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
  // The name of `part` in the host folder `folder` (empty, or ending in "/"):
  // as spelled when it is there so, else in lower case when it is there so,
  // else the entry that matches it without regard to case, else as spelled.
  std::string EntryName(const std::string& folder, const std::string& part) const;
  // The mapped drive (letter and folder) that holds `hostPath` most closely.
  std::optional<std::pair<char, std::string>> MappedDriveHolding(std::string_view hostPath) const;

  std::map<char, std::string> drives_;
  bool remember_ = false;
  // With Lookups::kOnce: each entry found, by its folder and its spelling.
  mutable std::map<std::string, std::string, std::less<>> found_;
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

/// A file opened for reading without waiting (a pipe with no writer or a
/// serial device with no carrier would hold a plain open for ever; a regular
/// file's handle then reads as any other), and what its handle says it is:
/// one open answers every question below.
struct OpenedFile {
  UniqueFd fd;    // not valid when the open failed
  int error = 0;  // errno of the failed open, or of a failed fstat on the handle
  bool folder = false;
  bool plain = false;  // a regular file
  std::uint64_t size = 0;

  /// Opened, and not a folder: what FileExists answers.
  bool Exists() const { return fd && error == 0 && !folder; }
};

/// Opens `hostPath` for reading as OpenedFile describes.
OpenedFile OpenToRead(const std::string& hostPath);

/// What a regular file is opened for: reading, writing where it is (never
/// created, never cut short), or both.
enum class OpenFor { kReading, kWriting, kReadingAndWriting };

/// The regular file at `hostPath`, opened the way every file a BBS or the
/// sysop may have put there is: without waiting, then back to blocking reads
/// and writes, and checked on the open handle (fstat), so that the file
/// checked is the file used. A symlink is followed. Throws FileFailure: the
/// open's own error (missing 53, no folder 76, denied 70, ...), a folder's
/// (75), or Bad File Mode (54) for anything that is not a regular file (a
/// FIFO, a device such as /dev/zero, a socket).
UniqueFd OpenRegularFile(const std::string& hostPath, OpenFor purpose);

/// True when the host path can be opened for reading.
bool FileExists(const std::string& hostPath);

/// The size of a regular file that can be opened for reading, checked on the
/// opened handle (opened without waiting, so a FIFO never blocks); nullopt
/// for anything else: missing, unreadable, a FIFO, a device, a folder.
std::optional<std::uint64_t> SendableFileSize(const std::string& hostPath);

/// The whole file; throws FileFailure.
std::string ReadWholeFile(const std::string& hostPath);
/// The whole of a file OpenToRead opened at `hostPath`, failing as the one
/// above does; throws FileFailure.
std::string ReadWholeFile(OpenedFile& file, const std::string& hostPath);

/// The regular file at `hostPath` as a stream to read, opened and checked as
/// OpenRegularFile does; the stream reads the very file that was checked,
/// even if the name is given to another file meanwhile. Throws FileFailure.
std::ifstream OpenRegularStream(const std::string& hostPath);

}  // namespace dalwick::platform

// The drop-file formats as codecs: each decodes the bytes a BBS wrote into
// the caller session record and encodes the record back into the files the
// BBS reads. Neither touches a file: the session reads what a decoder asks
// for and writes what an encoder returns.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/error_location.h"
#include "platform/base/clock.h"
#include "platform/base/environment.h"
#include "record/caller_session.h"

namespace dalwick::dropfile {

/// How a drop file fails to give a caller.
enum class Failure {
  kMissingDropFile,  // "Error reading System File!!", then run-time error errNumber at location
  kRunTimeError,     // run-time error errNumber at location
  kNoPcboardSys,     // "Error reading PCBOARD.SYS": the door ends with exit code 1
  kNoCaller,         // the BBS wants no door session: the door ends at once, exit code 0
};

/// A drop-file error: what failed, with the run-time error number and the
/// location the error log names.
struct DropFileError {
  Failure failure = Failure::kRunTimeError;
  int errNumber = 0;
  common::ErrorLocation location = common::ErrorLocation::kNone;
  bool operator==(const DropFileError&) const = default;
};

/// A file a decoder needs before it can go on.
struct FileWanted {
  std::string path;            // as the BBS or the drop file names it
  std::size_t recordSize = 0;  // 0: the whole file; else record `recordNumber` of this size
  long recordNumber = 1;       // counted from 1
  bool lock = false;           // read under a shared lock on the record's bytes
  /// A drop file names the location its absence is reported at; none for
  /// the other files, whose failed open is a run-time error like any other.
  std::optional<common::ErrorLocation> missingLocation{};
  bool emptyWhenMissing = false;  // a missing file reads as no bytes
  bool operator==(const FileWanted&) const = default;
};

/// What a decoder decodes from: the bytes of every file it asked for so far,
/// in the order it asked, the clock's time and the environment.
struct DecodeInput {
  const std::vector<std::string>& files;
  platform::LocalTime now;
  const platform::Environment& env;

  /// The bytes of the n-th file asked for (from 0), or nullptr when not read yet.
  const std::string* File(std::size_t n) const { return n < files.size() ? &files[n] : nullptr; }
};

/// A decoder's answer: the record filled, the next file it needs, or an error.
using Decoding = std::variant<record::CallerSession, FileWanted, DropFileError>;

/// A file the write-back writes: a whole file replaced, or one record rewritten in place.
struct FileWrite {
  std::string path;
  std::string bytes;
  std::size_t recordSize = 0;  // 0: the whole file
  long recordNumber = 1;
  bool lock = false;  // rewrite under an exclusive lock on the record's bytes
  bool operator==(const FileWrite&) const = default;
};

/// How a drop-file name is recognised.
enum class NameMatch {
  kEnd,       // the path ends in the name
  kInLast12,  // the name stands in the path's last twelve characters (DORINFOx.DEF)
};

/// One drop-file format. `decode` starts from the record as start-up left it
/// (`dropFilePath` set) and is called again with each file it asked for;
/// `encode` (nullptr: the format is not returned to the BBS) gives the files
/// to write from the record and what its reader kept.
struct DropFileCodec {
  record::DropFileType type;
  std::string_view name;
  NameMatch match;
  /// Where the format stands when the names are listed to the sysop (from 1).
  int listed;
  /// The name as the list shows it, when it is not `name` (DORINFOx.DEF).
  std::string_view shown;
  Decoding (*decode)(record::CallerSession start, const DecodeInput& input);
  std::vector<FileWrite> (*encode)(const record::CallerSession& session,
                                   const platform::LocalTime& now);
};

/// Every format, in the order names are tried.
std::span<const DropFileCodec> DropFileCodecs();

/// A format's name as the sysop is shown it (DORINFOx.DEF for the DORINFO match).
constexpr std::string_view ShownName(const DropFileCodec& codec) {
  return codec.shown.empty() ? codec.name : codec.shown;
}

/// Every format's name in the order the sysop is shown them, joined by ", "
/// and a last " or " ("USERS.SYS, PCBOARD.SYS, ... TRIBBS.SYS or DOOR32.SYS").
std::string DropFileNameList();

/// The format a drop-file path names by its end (any case), or nullptr.
const DropFileCodec* CodecForPath(std::string_view dropFilePath);
/// The format of a type, or nullptr.
const DropFileCodec* CodecForType(record::DropFileType type);
/// The type a drop-file path names (kNone when none does).
record::DropFileType DropFileTypeOf(std::string_view dropFilePath);

/// Reads the bytes of a wanted file; it returns only with them (the session's
/// reader ends the program on a failure, a test's reads from memory).
using FileReader = std::function<std::string(const FileWanted&)>;

/// Runs `codec`'s decoder from `start`, handing it each file it asks for
/// through `read`, until it gives the record or an error.
std::variant<record::CallerSession, DropFileError> Decode(const DropFileCodec& codec,
                                                          const record::CallerSession& start,
                                                          const platform::LocalTime& now,
                                                          const platform::Environment& env,
                                                          const FileReader& read);

}  // namespace dalwick::dropfile

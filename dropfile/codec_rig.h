// What the codec tests and fuzz targets share: the fixtures, a temporary
// folder, and a node's files in memory that a codec decodes from and encodes into.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/text.h"
#include "dropfile/codec.h"
#include "platform/base/environment.h"

namespace dalwick::dropfile::testing {

/// The folder of the drop-file fixtures in the source tree (the build names
/// it: tests change folder, and __FILE__ may be relative to the build folder).
inline std::string FixtureDir() {
  return std::string(DALWICK_SOURCE_DIR) + "/tests/fixtures/dropfiles";
}

/// The bytes of a file.
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

/// A fixture's bytes (read once: the fuzz targets ask for them on every run).
inline std::string Fixture(const std::string& name) {
  static std::map<std::string, std::string> read;
  const auto found = read.find(name);
  if (found != read.end()) return found->second;
  return read[name] = Slurp(FixtureDir() + "/" + name);
}

/// A fresh temporary folder, also the current directory (where the error log
/// goes), removed with everything in it at the end.
struct TempFolder {
  /// Works in a new folder under `base`.
  explicit TempFolder(const std::string& base = "/tmp") {
    std::string name = base + "/dalwick-dropfile-XXXXXX";
    if (mkdtemp(name.data()) == nullptr) {
      name = "/tmp/dalwick-dropfile-XXXXXX";  // a base we cannot write to: the usual place
      if (mkdtemp(name.data()) == nullptr) std::abort();
    }
    dir = name;
    oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
  }
  ~TempFolder() {
    std::filesystem::current_path(oldCwd);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::string Path(const std::string& name) const { return dir + "/" + name; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const { return Slurp(Path(name)); }

  std::string dir;
  std::filesystem::path oldCwd;
};

/// A node's files in memory by name (upper case, the folder left off): what a
/// decoder reads and what an encoder writes.
struct MemoryFiles {
  std::map<std::string, std::string> files;

  static std::string Key(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\:");
    return common::UpperCase(slash == std::string_view::npos ? path : path.substr(slash + 1));
  }
  /// The bytes a wanted file gives: the whole file, or its record as far as
  /// the file has it; a file that is not there gives no bytes.
  std::string Read(const FileWanted& wanted) const {
    const auto found = files.find(Key(wanted.path));
    if (found == files.end()) return {};
    if (wanted.recordSize == 0) return found->second;
    if (wanted.recordNumber < 1) return {};  // on disk the read fails (error 63)
    const std::size_t at = static_cast<std::size_t>(wanted.recordNumber - 1) * wanted.recordSize;
    return at < found->second.size() ? found->second.substr(at, wanted.recordSize) : "";
  }
  /// Stores what an encoder wrote: a whole file, or a record over its place
  /// (a record of a file that is not there makes it, as far as the record goes).
  void Apply(const FileWrite& write) {
    std::string& file = files[Key(write.path)];
    if (write.recordSize == 0) {
      file = write.bytes;
      return;
    }
    if (write.recordNumber < 1) return;  // on disk the write fails (error 63)
    if (write.bytes.empty()) return;     // on disk nothing is written either
    const std::size_t at = static_cast<std::size_t>(write.recordNumber - 1) * write.recordSize;
    if (file.size() < at + write.bytes.size()) file.resize(at + write.bytes.size());
    file.replace(at, write.bytes.size(), write.bytes);
  }
};

/// The record start-up hands a decoder, the drop file named by `dropFile`.
inline record::CallerSession StartRecord(const std::string& dropFile) {
  record::CallerSession start;
  start.dropFilePath = "C:\\NODE1\\" + dropFile;
  return start;
}

/// Decodes `dropFile` from the files, as start-up would at `now`.
inline std::variant<record::CallerSession, DropFileError> DecodeFrom(
    const MemoryFiles& files, const std::string& dropFile, const platform::LocalTime& now,
    const platform::Environment& env = platform::MapEnvironment{}) {
  const DropFileCodec* codec = CodecForPath(dropFile);
  if (codec == nullptr) return DropFileError{};
  return Decode(*codec, StartRecord(dropFile), now, env,
                [&](const FileWanted& wanted) { return files.Read(wanted); });
}

/// What start-up does after the decoder: the first-name and local rules and
/// the first time update, with the door starting at `now`.
inline void FinishStartUp(record::CallerSession& s, const platform::LocalTime& now) {
  if (s.firstName.empty()) {
    const size_t blank = s.userName.find(' ');
    if (blank != std::string::npos) s.firstName = s.userName.substr(0, blank);
  }
  s.localMode = s.connectSpeed == "LOCAL";
  s.doorStartMinute = now.hour * 60 + now.minute;
  record::UpdateSessionTime(s, now.hour * 60 + now.minute);
}

/// Encodes the session into the files (a format without an encoder leaves them).
inline void EncodeInto(MemoryFiles& files, const record::CallerSession& s,
                       const platform::LocalTime& now) {
  const DropFileCodec* codec = CodecForType(s.dropFileType);
  if (codec == nullptr || codec->encode == nullptr) return;
  for (const FileWrite& write : codec->encode(s, now)) files.Apply(write);
}

}  // namespace dalwick::dropfile::testing

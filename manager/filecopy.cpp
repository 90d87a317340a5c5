// Copying files byte for byte, one or every file a spec matches.
#include "manager/filecopy.h"

#include <cctype>
#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "manager/extfspec.h"
#include "manager/forcemat.h"
#include "manager/parsefsp.h"

namespace dalwick::manager {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

constexpr size_t kDirectoryBuffer = 4096;

// The directory and name of a spec as ExtendFileSpec and ParseFileSpec give them.
struct SpecParts {
  std::string full, directory, name;
};

// Extends the spec to a full one and cuts it into a directory, which ends in a backslash, and a
// name. On false, `error` holds ExtendFileSpec's code, and directory and name are not filled.
bool SplitSpec(DosDisk& disk, std::string_view spec, SpecParts& parts, int& error) {
  ExtendFileSpec(disk, spec, ".", parts.full, error);
  if (error != 0) return false;
  // DOS held 64 characters of directory; a Linux folder may be deeper than that.
  std::string drive(1, ' '), directory(kDirectoryBuffer, ' '), name(12, ' ');
  int driveLength = 0, directoryLength = 0, nameLength = 0;
  ParseFileSpec(parts.full, drive, directory, name, driveLength, directoryLength, nameLength);
  // ParseFileSpec reports how much of each blank-filled buffer it used, so the rest is cut off
  // here. Drive "C" and directory "\BBS" give "C:\BBS", and then "C:\BBS\".
  parts.directory = drive.substr(0, static_cast<size_t>(driveLength)) + ":" +
                    directory.substr(0, static_cast<size_t>(directoryLength));
  if (parts.directory.back() != '\\') parts.directory += '\\';
  parts.name = name.substr(0, static_cast<size_t>(nameLength));
  return true;
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

void CopyOneFile(DosDisk& disk, std::string_view source, std::string_view destination, int& error) {
  if (source.empty() || destination.empty()) {
    error = 2;
    return;
  }
  std::FILE* in = std::fopen(disk.HostPath(source).c_str(), "rb");
  if (in == nullptr) {
    error = DosErrorCode(errno);
    return;
  }
  struct stat st {};
  // Linux lets a directory be opened for reading, so the type is checked on the open handle.
  if (fstat(fileno(in), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(in);
    error = S_ISDIR(st.st_mode) ? 5 : 2;
    return;
  }
  // "wb" empties an existing destination at once, so the source must be open and checked before
  // this point.
  std::FILE* out = std::fopen(disk.HostPath(destination).c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    error = 2;
    return;
  }
  char block[1024];
  for (;;) {
    const size_t n = std::fread(block, 1, sizeof block, in);
    if (std::ferror(in) || (n > 0 && std::fwrite(block, 1, n, out) != n)) {
      std::fclose(in);
      std::fclose(out);
      error = 2;
      return;
    }
    // Read errors are ruled out above, so a short block is the end of the file. A file of exactly
    // 2048 bytes ends on a third read of 0 bytes.
    if (n < sizeof block) break;
  }
  std::fclose(in);
  if (std::fflush(out) != 0) {
    std::fclose(out);
    error = 2;
    return;
  }
  // The times are set after the flush, because a later write would change the modification time
  // again.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(fileno(out), times);
  error = std::fclose(out) == 0 ? 0 : DosErrorCode(errno);
}

void CopyFiles(DosDisk& disk, std::string_view source, std::string_view destination, int& count,
               std::int64_t& bytes, int& error) {
  count = 0;
  bytes = 0;
  SpecParts from, to;
  if (!SplitSpec(disk, source, from, error)) return;
  if (!SplitSpec(disk, destination, to, error)) return;
  // Each copy would overwrite the one before it.
  if (HasWildcards(from.name) && !HasWildcards(to.name)) {
    error = kCopyManyToOne;
    return;
  }
  SearchRecord record;
  FindFirst(disk, record, from.full, 0, error);
  while (error == 0) {
    const std::string sourcePath = from.directory + SearchName(record);
    const std::string target = to.directory + ForceMatch(to.name, SearchName(record));
    // Copying onto itself would empty the source before it is read. The host paths are compared
    // too, as two different DOS spellings can stand for one file.
    if (SameIgnoringCase(sourcePath, target) ||
        disk.HostPath(sourcePath) == disk.HostPath(target)) {
      error = kCopyOntoItself;
      break;
    }
    CopyOneFile(disk, sourcePath, target, error);
    if (error != 0) break;
    ++count;
    bytes += SearchSize(record);
    FindNext(disk, record, error);
  }
  // Code 18, no more files, is how the loop ends normally, so it counts as success.
  if (error == 18) error = 0;
}

}  // namespace dalwick::manager

// filecopy: copying files byte for byte, one or every file a spec matches.
#include "manager/filespec/file_copy.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "common/text.h"
#include "manager/filespec/full_spec.h"
#include "manager/filespec/spec_parts.h"
#include "manager/filespec/wildcard_target.h"
#include "platform/base/unique_fd.h"

namespace dalwick::manager {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (common::UpperCase(a[i]) != common::UpperCase(b[i])) return false;
  }
  return true;
}

// The full spec of a source or destination, the directory its files are in
// (drive, colon, directory, backslash) and its name, which may hold wildcards.
struct SpecSide {
  std::string full, directory, name;
};

// Passes on ExtendFileSpec's code unchanged and leaves `side` untouched on failure. A spec naming
// a directory comes back with "*.*" as its name, which lets CopyFiles take a plain directory as a
// destination.
int SplitSpec(DosDisk& disk, std::string_view spec, SpecSide& side) {
  const FullSpec extended = ExtendFileSpec(disk, spec, ".");
  if (extended.code != 0) return extended.code;
  const SpecParts parts = ParseFileSpec(extended.full);
  side.full = extended.full;
  side.directory = parts.drive + ":" + parts.directory;
  // The root arrives as "C:\" and already ends in a backslash, while "C:\REG" needs one before a
  // file name can be appended. The colon means the string is never empty here.
  if (side.directory.back() != '\\') side.directory += '\\';
  side.name = parts.name;
  return 0;
}

using File = platform::UniqueFile;

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

// The two names must stand for different files, since opening the destination empties it before
// the first block is read. CopyFiles checks this before it calls.
int CopyOneFile(DosDisk& disk, std::string_view source, std::string_view destination) {
  if (source.empty() || destination.empty()) return 2;
  const File in(std::fopen(disk.HostPath(source).c_str(), "rb"));
  if (!in) return DosErrorCode(errno);
  struct stat st {};
  if (fstat(fileno(in.get()), &st) != 0) return 2;
  // Opening a directory for reading can succeed on the host, so it is refused here, before the
  // destination is created or emptied.
  if (S_ISDIR(st.st_mode)) return 5;
  File out(std::fopen(disk.HostPath(destination).c_str(), "wb"));
  if (!out) return 2;
  char block[1024];
  for (;;) {
    const size_t n = std::fread(block, 1, sizeof block, in.get());
    if (std::ferror(in.get()) || (n > 0 && std::fwrite(block, 1, n, out.get()) != n)) return 2;
    // A short block without a read error is the end of the file: 2500 bytes go as 1024, 1024 and
    // 452. A file of exactly 2048 bytes takes a third read of 0 bytes, which writes nothing.
    if (n < sizeof block) break;
  }
  // The buffered bytes must reach the file before its times are set; written later by fclose, they
  // would move the modification time again.
  if (std::fflush(out.get()) != 0) return 2;
  const timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(fileno(out.get()), times);
  // release hands the stream over, so it is closed once and the result of closing can be returned.
  return std::fclose(out.release()) == 0 ? 0 : DosErrorCode(errno);
}

CopyResult CopyFiles(DosDisk& disk, std::string_view source, std::string_view destination) {
  CopyResult result;
  SpecSide from, to;
  if ((result.error = SplitSpec(disk, source, from)) != 0) return result;
  if ((result.error = SplitSpec(disk, destination, to)) != 0) return result;
  // Each match would overwrite the one before it. The pattern alone decides, even if it would
  // match a single file.
  if (HasWildcards(from.name) && !HasWildcards(to.name)) {
    result.error = kCopyManyToOne;
    return result;
  }
  SearchRecord record;
  int error = FindFirst(disk, record, from.full, 0);
  while (error == 0) {
    const std::string sourcePath = from.directory + SearchName(record);
    const std::string target = to.directory + ForceMatch(to.name, SearchName(record));
    // Compared before the copy, which would empty the file. The second test catches different DOS
    // names that lead to the same host path.
    if (SameIgnoringCase(sourcePath, target) ||
        disk.HostPath(sourcePath) == disk.HostPath(target)) {
      error = kCopyOntoItself;
      break;
    }
    error = CopyOneFile(disk, sourcePath, target);
    if (error != 0) break;
    ++result.count;
    // Adds the size the search recorded, not a count of bytes written.
    result.bytes += SearchSize(record);
    error = FindNext(record);
  }
  // Running out of matches is the normal end, so a wildcard that matches nothing gives error 0 and
  // count 0, while a missing exact name keeps its 2.
  result.error = error == kNoMoreFiles ? 0 : error;
  return result;
}

}  // namespace dalwick::manager

// findfile: the manager's DOS file services on the host: existence, directory
// search, delete, directory test, and the current drive and directory as DOS shows them.
#include "manager/filespec/dos_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text.h"
#include "manager/filespec/wildcard_target.h"
#include "platform/base/unique_fd.h"

namespace dalwick::manager {
namespace {

using common::UpperCase;

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

// A name DOS could hold: base 1..8, at most one ".", extension up to 3.
bool IsEightThree(std::string_view name) {
  const size_t dot = name.find('.');
  const size_t base = dot == std::string_view::npos ? name.size() : dot;
  if (base == 0 || base > 8) return false;
  if (dot == std::string_view::npos) return true;
  const std::string_view ext = name.substr(dot + 1);
  return ext.size() <= 3 && ext.find('.') == std::string_view::npos;
}

// A pattern without wildcards is compared whole, ignoring case, so it can also find a host name
// longer than 8.3. With wildcards both sides are brought to the 12-character form first: "A?.TXT"
// becomes "A?      .TXT" and matches "A.TXT", because "?" also accepts the padding blank.
bool Matches(std::string_view pattern, std::string_view name) {
  if (!HasWildcards(pattern)) {
    return pattern.size() == name.size() &&
           std::equal(pattern.begin(), pattern.end(), name.begin(),
                      [](char a, char b) { return UpperCase(a) == UpperCase(b); });
  }
  // Without this test a long host name would be cut to 8.3 by the normalising below and could
  // match under a name it does not have.
  if (!IsEightThree(name)) return false;
  const std::string p = NormalizeEightThree(UpperCase(pattern));
  const std::string n = NormalizeEightThree(UpperCase(name));
  for (size_t i = 0; i < p.size(); ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

// A DOS name as DOS took it: up to the first zero byte.
std::string_view Cut(std::string_view name) {
  return name.substr(0, name.find('\0'));
}

bool IsDirectoryHost(const std::string& hostPath) {
  struct stat st {};
  return stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Sets only the fields that describe the match; hostDirectory and pending belong to the running
// search and must survive each call.
void FillFromStat(SearchRecord& record, const std::string& name, const struct stat& st) {
  record.name = name;
  record.size = static_cast<std::int64_t>(st.st_size);
  record.attribute = S_ISDIR(st.st_mode) ? 0x10 : 0x20;
  // The read-only bit reflects the mode alone: it is set when neither owner, group nor others may
  // write, whatever this process may do.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) record.attribute |= 0x01;
  std::tm tm{};
  const time_t mtime = st.st_mtime;
  localtime_r(&mtime, &tm);
  int year = tm.tm_year + 1900;
  // The date field counts years from 1980, so an earlier time would give a negative year. It
  // becomes midnight on 1 January 1980 instead.
  if (year < 1980) {
    year = 1980;
    tm = std::tm{};
    tm.tm_mon = 0;
    tm.tm_mday = 1;
  }
  // Seven bits hold 0 to 127, hence 2107 as the last year; month, day and time are left as they
  // were.
  year = std::min(year, 2107);
  // 13:45:30 packs as 13 * 2048 + 45 * 32 + 15 = 28079. Halving the seconds makes them fit five
  // bits and loses the odd second.
  record.dosTime =
      static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  // 15 March 2024 packs as 44 * 512 + 3 * 32 + 15 = 22639; tm_mon counts from 0, so one is added.
  record.dosDate =
      static_cast<std::uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

std::string TwoDigits(int value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

}  // namespace

// Callers must pass errno before another call can change it. An errno without a case of its own
// becomes 31, so a failure never turns into 0.
int DosErrorCode(int e) {
  switch (e) {
    case 0:
      return 0;
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
      return 5;
    case EBADF:
      return 6;
    case ENOMEM:
      return 8;
    case EROFS:
      return 19;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
      return 21;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 39;
    case EEXIST:
      return 80;
    default:
      return 31;
  }
}

std::string DosDisk::HostPath(std::string_view name) const {
  return names_.HostPath(name);
}

std::string DosDisk::WorkingDirectory() const {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) return {};
  return buffer;
}

// Worked out from the working directory at each call, so a chdir made elsewhere in the process is
// noticed. The remembered letter wins while its folder still holds that directory, which keeps the
// answer steady when several letters map to the same or nested folders.
char DosDisk::Drive() {
  const std::string cwd = WorkingDirectory();
  auto holds = [&](char letter) {
    // The character after the root must be a slash, or /srv/bbs2 would count as lying inside
    // /srv/bbs.
    const std::string root = names_.DriveRoot(letter);
    return root == "/" || cwd == root ||
           (cwd.size() > root.size() && cwd.compare(0, root.size(), root) == 0 &&
            cwd[root.size()] == '/');
  };
  if (current_ != 0 && holds(current_)) return current_;
  // The drive whose folder holds the working directory most closely; C: first on a tie.
  char best = 'C';
  size_t bestLength = holds('C') ? names_.DriveRoot('C').size() : 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const size_t length = names_.DriveRoot(letter).size();
    // The longest root is the closest one: in /srv/bbs/files, a drive on /srv/bbs (8 characters)
    // beats one on /srv (4). The strict comparison keeps the earlier letter when lengths are
    // equal.
    if (holds(letter) && length > bestLength) {
      best = letter;
      bestLength = length;
    }
  }
  current_ = best;
  return current_;
}

bool DosDisk::DriveExists(char letter) {
  letter = UpperCase(letter);
  if (letter < 'A' || letter > 'Z') return false;
  // C: and the current drive exist without a look at the disk; another letter needs a root other
  // than "/" that is a directory now.
  if (letter == 'C' || letter == Drive()) return true;
  const std::string root = names_.DriveRoot(letter);
  return root != "/" && IsDirectoryHost(root);
}

std::string DosDisk::Directory(char letter) {
  letter = UpperCase(letter);
  if (!DriveExists(letter)) return {};
  // A drive that is not current has no working directory on the host, so its answer comes from
  // what Select stored on leaving it, or is the root if it was never left.
  if (letter != Drive()) {
    auto it = directories_.find(letter);
    return it == directories_.end() ? "\\" : it->second;
  }
  const std::string cwd = WorkingDirectory();
  const std::string root = names_.DriveRoot(letter);
  // With the root /srv/bbs and the working directory /srv/bbs/reg, "/reg" remains, which ends as
  // "\REG". The min keeps substr from throwing when the working directory is shorter than the
  // root, as when getcwd failed and gave an empty string.
  std::string rest = root == "/" ? cwd : cwd.substr(std::min(root.size(), cwd.size()));
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  std::string dos(1, '\\');
  dos += UpperCase(rest);
  std::replace(dos.begin(), dos.end(), '/', '\\');
  return dos;
}

bool DosDisk::Select(char letter) {
  letter = UpperCase(letter);
  if (!DriveExists(letter)) return false;
  const char was = Drive();
  if (letter == was) return true;
  const std::string remembered = Directory(letter);
  // Must be read before the chdir below, since the current drive's directory is derived from the
  // process's working directory.
  const std::string leaving = Directory(was);
  std::string target = names_.HostPath(std::string(1, letter) + ":" + remembered);
  // The remembered directory may have been removed since; the drive's root is tried then. A failed
  // chdir moves nothing, and the members are updated only after one has succeeded.
  if (chdir(target.c_str()) != 0) {
    target = names_.DriveRoot(letter);
    if (chdir(target.c_str()) != 0) return false;
  }
  directories_[was] = leaving;
  // Keeps the map to drives that are not current; the new drive's directory is now the working
  // directory itself.
  directories_.erase(letter);
  current_ = letter;
  return true;
}

bool FileExists(DosDisk& disk, std::string_view name) {
  name = Cut(name);
  if (name.empty() || HasWildcards(name)) return false;
  return platform::FileExists(disk.HostPath(name));
}

bool IsReadablePlainFile(DosDisk& disk, std::string_view name) {
  name = Cut(name);
  if (name.empty() || HasWildcards(name)) return false;
  // Opened without waiting: a pipe with no writer would hold a plain open for ever.
  const platform::UniqueFd fd(
      open(disk.HostPath(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return false;
  struct stat st {};
  // Asks the open descriptor, not the path, so the answer is about the very file that was opened
  // even if the name is replaced meanwhile.
  return fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
}

// Collects all matching names before returning the first, so files created later do not join the
// search. FindNext then needs only the record.
int FindFirst(DosDisk& disk, SearchRecord& record, std::string_view spec, int attribute) {
  spec = Cut(spec);
  record = SearchRecord{};
  if (spec.empty()) return 2;
  // The separator stays with the directory: "C:\REG\*.DAT" splits into "C:\REG\" and "*.DAT".
  // Without one, "D:*.DAT" splits after the colon.
  const size_t slash = spec.find_last_of("\\/");
  std::string directory;
  std::string_view pattern = spec;
  if (slash != std::string_view::npos) {
    directory = std::string(spec.substr(0, slash + 1));
    pattern = spec.substr(slash + 1);
  } else if (spec.size() >= 2 && spec[1] == ':') {
    directory = std::string(spec.substr(0, 2));
    pattern = spec.substr(2);
  }
  // A spec without a directory is searched as "./". FindNext uses this path again, so the working
  // directory must not change while such a search runs.
  record.hostDirectory = directory.empty() ? "." : disk.HostPath(directory);
  if (!record.hostDirectory.empty() && record.hostDirectory.back() != '/')
    record.hostDirectory += '/';
  if (pattern.empty()) return kNoMoreFiles;
  DIR* dir = opendir(record.hostDirectory.c_str());
  // Here a missing entry is the directory, so ENOENT means path not found (3), not the file not
  // found (2) of DosErrorCode.
  if (dir == nullptr) return errno == ENOENT ? 3 : DosErrorCode(errno);
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (!Matches(pattern, name)) continue;
    record.pending.push_back(name);
  }
  closedir(dir);
  // Matches come in name order, without regard to case.
  std::sort(record.pending.begin(), record.pending.end(),
            [](const std::string& a, const std::string& b) { return UpperCase(a) > UpperCase(b); });
  // Keep only what the attribute asks for; FindNext takes them from the back.
  std::vector<std::string> wanted;
  for (const std::string& name : record.pending) {
    struct stat st {};
    // stat follows links, so a link counts as what it points to, and a dangling one is skipped.
    if (stat((record.hostDirectory + name).c_str(), &st) != 0) continue;
    // Directories need the 0x10 bit; pipes, sockets and devices are left out whatever the
    // attribute.
    if (S_ISDIR(st.st_mode) ? (attribute & 0x10) == 0 : !S_ISREG(st.st_mode)) continue;
    wanted.push_back(name);
  }
  record.pending = std::move(wanted);
  // An exact name that is not there is "file not found"; a wildcard that matches nothing is merely
  // an empty search.
  if (record.pending.empty()) return HasWildcards(pattern) ? kNoMoreFiles : 2;
  return FindNext(record);
}

// Takes names from the back of a list sorted in descending order, so they come out ascending. Each
// is looked up again here, which makes size and time those of this moment.
int FindNext(SearchRecord& record) {
  while (!record.pending.empty()) {
    const std::string name = record.pending.back();
    record.pending.pop_back();
    struct stat st {};
    if (stat((record.hostDirectory + name).c_str(), &st) != 0) continue;  // gone meanwhile
    FillFromStat(record, name, st);
    return 0;
  }
  return kNoMoreFiles;
}

std::string SearchName(const SearchRecord& record) {
  return record.name;
}

std::int64_t SearchSize(const SearchRecord& record) {
  return record.size;
}

// Undoes the packing of FillFromStat: 28079 gives 13, 45 and 15 * 2, so "13:45:30"; a file changed
// at 13:45:31 shows the same.
std::string SearchTime(const SearchRecord& record) {
  const int t = record.dosTime;
  return TwoDigits(t >> 11) + ":" + TwoDigits((t >> 5) & 63) + ":" + TwoDigits((t & 31) * 2);
}

int DeleteFile(DosDisk& disk, std::string_view name) {
  name = Cut(name);
  if (name.empty()) return 2;
  const std::string host = disk.HostPath(name);
  // Directories are refused with access denied before unlink is tried, and so is a link to a
  // directory, because the test follows links.
  if (IsDirectoryHost(host)) return 5;
  return unlink(host.c_str()) == 0 ? 0 : DosErrorCode(errno);
}

bool IsDirectory(DosDisk& disk, std::string_view path) {
  path = Cut(path);
  if (path.empty()) return false;
  // The drive is checked first, so a path on a drive that does not exist is false whatever its
  // host path would lead to.
  if (path.size() >= 2 && path[1] == ':' && !disk.DriveExists(path[0])) return false;
  return IsDirectoryHost(disk.HostPath(path));
}

std::string CurrentDrive(DosDisk& disk) {
  return std::string(1, disk.Drive());
}

std::string CurrentDirectory(DosDisk& disk, std::string_view drive) {
  return disk.Directory(drive.empty() ? disk.Drive() : drive.front());
}

void SelectDrive(DosDisk& disk, std::string_view drive) {
  if (drive.empty()) return;
  disk.Select(drive.front());
}

}  // namespace dalwick::manager

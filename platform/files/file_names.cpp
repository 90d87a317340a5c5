// DOS file names on a Linux file system, and the file operations built on them.
#include "platform/files/file_names.h"

#include <filesystem>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/text.h"
#include "platform/base/unique_fd.h"

namespace dalwick::platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The entry of `dir` that matches `name` without regard to case.
std::optional<std::string> FindEntry(const std::string& dir, const std::string& name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(d)) {
    if (SameIgnoringCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

// `name` spelled in lower case when `dir` holds it so: the common spelling on
// Linux of a name a DOS habit wrote in capitals, found without reading the
// folder (a folder such as /tmp may hold thousands of entries).
std::optional<std::string> LowerCaseEntry(const std::string& dir, const std::string& name) {
  std::string lower = common::LowerCase(name);
  if (lower == name || !Exists(dir + lower)) return std::nullopt;
  return lower;
}

// "Bad File Mode": a FIFO, a device or a folder where a file was to be read.
constexpr int kBadFileModeNumber = 54;

[[noreturn]] void Fail(int err) {
  throw FileFailure{RunTimeErrorNumber(err)};
}

// A failure to open or create hostPath.
[[noreturn]] void FailOn(int err, const std::string& hostPath) {
  throw FileFailure{RunTimeErrorNumber(err, hostPath)};
}

}  // namespace

FileNames::FileNames(const Environment& env, Lookups lookups)
    : remember_(lookups == Lookups::kOnce) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    auto dir = env.Get(std::string("DALWICK_DRIVE_") + letter);
    if (dir && !dir->empty()) MapDrive(letter, *dir);
  }
}

void FileNames::MapDrive(char letter, std::string directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  drives_[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] =
      std::move(directory);
}

std::string FileNames::DriveRoot(char letter) const {
  auto it = drives_.find(static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
  return it == drives_.end() ? "/" : it->second;
}

char FileNames::DriveOf(std::string_view hostPath) const {
  const auto drive = MappedDriveHolding(hostPath);
  return drive ? drive->first : 'C';
}

namespace {

bool HasParentStep(std::string_view path) {
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

}  // namespace

std::optional<std::pair<char, std::string>> FileNames::MappedDriveHolding(
    std::string_view hostPath) const {
  std::optional<std::pair<char, std::string>> best;
  for (const auto& [letter, dir] : drives_) {
    const bool under = hostPath.substr(0, dir.size()) == dir &&
                       (hostPath.size() == dir.size() || dir == "/" || hostPath[dir.size()] == '/');
    if (under && (!best || dir.size() > best->second.size())) best = {letter, dir};
  }
  return best;
}

std::string FileNames::HostPath(std::string_view name) const {
  std::string path(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string root;
  // On a drive, as on DOS, ".." never climbs above the drive's root
  // (C:\.. is C:\) and "." is the folder itself. A Linux path typed as such
  // is left to the host.
  bool onDrive = false;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    root = DriveRoot(path[0]);
    path.erase(0, 2);
    onDrive = true;
  } else if (!path.empty() && path.front() == '/') {
    root = "/";
  } else if (HasParentStep(path)) {
    // A name relative to a folder of a mapped drive climbs no higher than
    // that drive's root either.
    const std::string here = CurrentFolder();
    if (const auto drive = MappedDriveHolding(here)) {
      root = drive->second;
      path = here.substr(root.size()) + "/" + path;
      onDrive = true;
    }
  }
  // "C:KEY.ZIP" has no folder of its own: it stands in the drive's root here.
  if (!root.empty() && root.back() != '/') root += '/';
  std::vector<std::string> parts;
  auto folder = [&] {
    std::string text = root;
    for (const std::string& part : parts) text.append(part).push_back('/');
    return text;
  };
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    if (onDrive && part == ".") continue;
    if (onDrive && part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part == "." || part == ".." ? part : EntryName(folder(), part));
  }
  std::string result = folder();
  // A trailing "/" stays only where the name had one.
  if (!parts.empty() && !path.ends_with('/')) result.pop_back();
  return result.empty() ? std::string(".") : result;
}

std::string FileNames::EntryName(const std::string& folder, const std::string& part) const {
  std::string candidate = folder + part;
  if (remember_) {
    if (const auto it = found_.find(candidate); it != found_.end()) return it->second;
  }
  std::optional<std::string> found = Exists(candidate) ? part : LowerCaseEntry(folder, part);
  if (!found) found = FindEntry(folder, part);
  if (!found) return part;
  if (remember_) found_.emplace(std::move(candidate), *found);
  return *found;
}

int RunTimeErrorNumber(int e) {
  switch (e) {
    case 0:
      return 0;
    case ENOENT:
      return 53;
    case ENOTDIR:
      return 76;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 61;
    case EACCES:
    case EPERM:
    case EROFS:
      return 70;
    case EBADF:
      return 52;
    case EEXIST:
      return 58;
    case ENAMETOOLONG:
    case EINVAL:
      return 64;
    case EISDIR:
    case ELOOP:
    case ETXTBSY:
      return 75;
    case ENXIO:
    case ENODEV:
      return 68;
    case EAGAIN:
    case ETIMEDOUT:
      return 24;
    case EMFILE:
    case ENFILE:
      return 67;
    case ENOMEM:
      return 7;
    default:
      return 57;
  }
}

int RunTimeErrorNumber(const std::error_code& error) {
  return RunTimeErrorNumber(error.value());
}

int RunTimeErrorNumber(int errnoValue, const std::string& hostPath) {
  const size_t end = hostPath.find_last_not_of('/');
  const size_t slash = end == std::string::npos ? end : hostPath.rfind('/', end);
  // A name without a folder part, or right under "/", has a folder that is there.
  if (errnoValue == ENOENT && slash != std::string::npos && slash > 0) {
    struct stat st {};
    if (stat(hostPath.substr(0, slash).c_str(), &st) != 0) return 76;
  }
  return RunTimeErrorNumber(errnoValue);
}

std::string PathInFolder(const std::string& hostPath) {
  if (hostPath.empty() || hostPath[0] == '/') return hostPath;
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? hostPath : hostPath + " in " + folder.string();
}

namespace {

// Back to blocking reads and writes: the open alone was not to wait.
bool ClearNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

OpenedFile OpenToRead(const std::string& hostPath) {
  OpenedFile file;
  file.fd.Reset(open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st {};
  if (!file.fd || fstat(file.fd.get(), &st) != 0) {
    file.error = errno;
    return file;
  }
  file.folder = S_ISDIR(st.st_mode);
  file.plain = S_ISREG(st.st_mode);
  file.size = static_cast<std::uint64_t>(st.st_size);
  if (file.plain && !ClearNonBlocking(file.fd.get())) file.error = errno;
  return file;
}

UniqueFd OpenRegularFile(const std::string& hostPath, OpenFor purpose) {
  const int access = purpose == OpenFor::kReading   ? O_RDONLY
                     : purpose == OpenFor::kWriting ? O_WRONLY
                                                    : O_RDWR;
  UniqueFd fd(open(hostPath.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    const int error = errno;
    // A FIFO nobody reads refuses a writer that will not wait: not a file.
    struct stat st {};
    if (error == ENXIO && stat(hostPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      throw FileFailure{kBadFileModeNumber};
    }
    FailOn(error, hostPath);
  }
  struct stat st {};
  if (fstat(fd.get(), &st) != 0) Fail(errno);
  if (S_ISDIR(st.st_mode)) Fail(EISDIR);
  if (!S_ISREG(st.st_mode)) throw FileFailure{kBadFileModeNumber};
  if (!ClearNonBlocking(fd.get())) Fail(errno);
  return fd;
}

bool FileExists(const std::string& hostPath) {
  return OpenToRead(hostPath).Exists();
}

std::optional<std::uint64_t> SendableFileSize(const std::string& hostPath) {
  const OpenedFile file = OpenToRead(hostPath);
  if (file.error != 0 || !file.plain) return std::nullopt;
  return file.size;
}

std::ifstream OpenRegularStream(const std::string& hostPath) {
  const UniqueFd fd = OpenRegularFile(hostPath, OpenFor::kReading);
  // Opened again through the handle's own name, the stream gets the file
  // just checked, whatever the path names by now.
  std::ifstream in("/proc/self/fd/" + std::to_string(fd.get()), std::ios::binary);
  if (!in.is_open()) Fail(errno != 0 ? errno : EIO);
  return in;
}

std::string ReadWholeFile(const std::string& hostPath) {
  // Opened without waiting: a FIFO with no writer would hold the door for ever.
  OpenedFile file = OpenToRead(hostPath);
  return ReadWholeFile(file, hostPath);
}

std::string ReadWholeFile(OpenedFile& file, const std::string& hostPath) {
  if (!file.fd) FailOn(file.error, hostPath);
  if (file.error != 0) Fail(file.error);
  if (!file.plain) throw FileFailure{kBadFileModeNumber};
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(file.fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

}  // namespace dalwick::platform

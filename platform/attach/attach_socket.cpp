// The attach socket: its name, opening it for a door, reaching it from a viewer.
#include "platform/attach/attach_socket.h"

#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace dalwick::platform::attach {
namespace {

// Names, opens and vets the Unix sockets that join a viewer to a door. A door calls ListenAt,
// which binds under a tight umask and probes any socket already in the way before replacing it. A
// viewer calls ConnectTo, then passes the descriptor to CheckDoorPeer with the users DoorUsersFor
// worked out; PeerMayAttach is the matching test in the other direction, and both rest on
// PeerUser. SocketPath builds names from the two parts below and NodeOf recognises names by them,
// so both follow a change here.
constexpr std::string_view kPrefix = "dalwick-node";
constexpr std::string_view kSuffix = ".sock";

bool Address(const std::string& path, sockaddr_un& address, std::string& error) {
  address = {};
  address.sun_family = AF_UNIX;
  // A path exactly as long as sun_path is turned down too, because the copy below needs one more
  // byte for the ending NUL. Cutting the path instead would name a different socket.
  if (path.size() >= sizeof address.sun_path) {
    error =
        "the socket path " + path + " is too long (DALWICK_ATTACH_DIR can name a shorter folder)";
    return false;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

std::string Why(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// The node number of a socket's file name, 0 when it is not one of ours.
int NodeOf(std::string_view name) {
  // Prefix and suffix take 12 + 5 = 17 characters, so a name of 17 or fewer has no room for a
  // number; "dalwick-node3.sock" has 18 and leaves "3".
  if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
      !name.ends_with(kSuffix)) {
    return 0;
  }
  const std::string_view digits =
      name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  // Five digits stop at 99999, which keeps std::stoi below from overflowing and throwing. Signs
  // and spaces fail the digit test.
  if (digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return 0;
  }
  return std::stoi(std::string(digits));
}

// Binds with this user's access only: the umask covers the moment between
// the socket's creation and any chmod.
int BindPrivate(int fd, const sockaddr_un& address) {
  // bind would create the socket file with mode 0777 less the mask, so 0177 leaves 0600. The mask
  // belongs to the whole process, hence its return straight after bind.
  const mode_t old = umask(0177);
  const int result = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  // ListenAt tells EADDRINUSE from other failures after this returns, so bind's errno is carried
  // past the umask call.
  const int error = errno;
  umask(old);
  errno = error;
  return result;
}

// True when no process listens on the socket (connecting is refused); a
// door whose backlog is full still counts as answering.
bool NobodyAnswers(const sockaddr_un& address) {
  const UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  // Without a probe socket nothing is known, and false makes ListenAt leave the existing file in
  // place.
  if (!fd) return false;
  return connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
         errno == ECONNREFUSED;
}

}  // namespace

std::string SocketFolder(const Environment& env) {
  // A variable set to nothing counts as unset.
  if (auto folder = env.Get("DALWICK_ATTACH_DIR"); folder && !folder->empty()) return *folder;
  std::error_code error;
  const std::filesystem::path here = std::filesystem::current_path(error);
  return error ? std::string(".") : here.string();
}

std::string SocketPath(std::string_view folder, int node) {
  std::string path(folder);
  // "/run/d" and "/run/d/" give the same path, while an empty folder gives a bare relative name
  // instead of one in the root folder.
  if (!path.empty() && path.back() != '/') path += '/';
  return path + std::string(kPrefix) + std::to_string(node) + std::string(kSuffix);
}

std::vector<std::string> SocketsIn(std::string_view folder) {
  std::vector<std::pair<int, std::string>> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const int node = NodeOf(entry.path().filename().string());
    // NodeOf returns 0 for foreign names, so a socket numbered 0 is not listed either.
    if (node > 0 && entry.is_socket(error)) found.emplace_back(node, entry.path().string());
  }
  // Sorting by number puts node 2 before node 10; sorting the paths as text would reverse them.
  std::sort(found.begin(), found.end());
  std::vector<std::string> paths;
  for (auto& [node, path] : found) paths.push_back(std::move(path));
  return paths;
}

SocketResult ListenAt(const std::string& path) {
  SocketResult result;
  sockaddr_un address;
  if (!Address(path, address, result.error)) return result;
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) {
    result.error = Why("cannot make the socket", path, errno);
    return result;
  }
  // Binding comes first and the path is examined only if that fails, so an existing file is
  // noticed by bind itself, with no gap between a check and the creation.
  int bound = BindPrivate(fd.get(), address);
  if (bound != 0 && errno == EADDRINUSE) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link to a socket is left alone as well.
    if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
      result.error = path + " exists and is not a socket; it was left alone";
      return result;
    }
    if (!NobodyAnswers(address)) {
      result.error = "another door serves " + path;
      return result;
    }
    // A door that was killed left it: a new one goes in its place.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
      result.error = Why("cannot replace the stale socket", path, errno);
      return result;
    }
    bound = BindPrivate(fd.get(), address);
  }
  if (bound != 0 || listen(fd.get(), 4) != 0) {
    result.error = Why("cannot serve the screen on", path, errno);
    // Only a file this call bound is removed. The error text is already built, so unlink cannot
    // change the errno it reports.
    if (bound == 0) unlink(path.c_str());
    return result;
  }
  result.fd = std::move(fd);
  return result;
}

SocketResult ConnectTo(const std::string& path) {
  SocketResult result;
  sockaddr_un address;
  if (!Address(path, address, result.error)) return result;
  UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) {
    result.error = Why("cannot make a socket for", path, errno);
    return result;
  }
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      errno != EINPROGRESS) {
    // Kept as a number so that ViewerLink::Open can tell an absent door from other failures.
    result.errorCode = errno;
    result.error = Why("cannot reach", path, errno);
    return result;
  }
  result.fd = std::move(fd);
  return result;
}

std::optional<uid_t> PeerUser(int fd) {
  ucred peer{};
  socklen_t length = sizeof peer;
  // The kernel supplies these credentials, so the peer cannot claim another user in what it sends.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return std::nullopt;
  return peer.uid;
}

bool PeerMayAttach(int fd) {
  const std::optional<uid_t> peer = PeerUser(fd);
  return peer && (*peer == geteuid() || *peer == 0);
}

DoorUsers DoorUsersFor(const std::string& socketPath, std::vector<uid_t> named) {
  std::filesystem::path folder = std::filesystem::path(socketPath).parent_path();
  if (folder.empty()) folder = ".";
  // The owner starts as this program's own user, so a folder that cannot be examined adds nobody
  // to those trusted.
  DoorUsers users{.folderOwner = geteuid(), .named = std::move(named)};
  struct stat st {};
  if (stat(folder.c_str(), &st) == 0) users.folderOwner = st.st_uid;
  return users;
}

std::string CheckDoorPeer(int fd, const DoorUsers& users, const std::string& path) {
  const std::optional<uid_t> peer = PeerUser(fd);
  if (!peer) return "cannot tell who serves " + path + "; not attaching";
  // Root gets no special place here, unlike in PeerMayAttach: a door run by root in a folder of
  // user 1000 is refused to that user unless root is named.
  if (*peer == geteuid() || *peer == users.folderOwner ||
      std::find(users.named.begin(), users.named.end(), *peer) != users.named.end()) {
    return {};
  }
  return path + " is served by " + UserName(*peer) + ", who neither owns its folder (" +
         UserName(users.folderOwner) + " does) nor is a user named with --user; not attaching";
}

std::string UserName(uid_t uid) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  // A missing user is reported as success with a null result, so both are tested. The name lies in
  // the local buffer and is copied out by the return.
  if (getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->pw_name;
  }
  return "uid " + std::to_string(uid);
}

std::optional<uid_t> FindUser(const std::string& name) {
  if (name.empty()) return std::nullopt;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (getpwnam_r(name.c_str(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr) {
    return found->pw_uid;
  }
  // Reached only after the name lookup, so a login name made of digits wins over the number. Nine
  // digits stay within 999999999, which fits a 32-bit uid; the number need not belong to an
  // existing user.
  if (name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos) {
    return static_cast<uid_t>(std::stoul(name));
  }
  return std::nullopt;
}

}  // namespace dalwick::platform::attach

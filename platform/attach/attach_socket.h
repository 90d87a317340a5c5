// The door's attach socket on disk: where it lives, opening it (replacing one
// a killed door left behind), reaching it, and who may.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/environment.h"
#include "platform/base/unique_fd.h"

namespace dalwick::platform::attach {

/// The folder of the nodes' sockets: DALWICK_ATTACH_DIR, else the current folder.
std::string SocketFolder(const Environment& env);

/// The socket of node `node` in `folder`: "<folder>/dalwick-node<N>.sock".
std::string SocketPath(std::string_view folder, int node);

/// The sockets of the form dalwick-node<N>.sock in `folder`, by node number.
std::vector<std::string> SocketsIn(std::string_view folder);

/// A descriptor and, when there is none, why (a sentence for the sysop).
struct SocketResult {
  UniqueFd fd;
  std::string error{};
  int errorCode = 0;  // errno of the failure
};

/// Listens on `path`, readable and writable by this user only (mode 0600).
/// A socket there that nobody answers (a door that was killed) is replaced;
/// one a running door answers, or a file that is no socket, is left alone.
SocketResult ListenAt(const std::string& path);

/// Connects to a door's socket, without waiting.
SocketResult ConnectTo(const std::string& path);

/// True when the process at the other end of `fd` runs as this program's
/// user or as root (the door's check of a viewer).
bool PeerMayAttach(int fd);

/// The users whose doors a viewer talks to. In a shared folder another user
/// could serve a socket of a node's name, show a false screen and read the
/// sysop's keys (a password typed at a false prompt among them), so a viewer,
/// root's too, trusts only these.
struct DoorUsers {
  uid_t folderOwner = 0;     // the owner of the socket's folder
  std::vector<uid_t> named;  // the users the sysop named (--user)
};

/// Whose doors a viewer of `socketPath` trusts: this program's own user, the
/// owner of the socket's folder, and `named`.
DoorUsers DoorUsersFor(const std::string& socketPath, std::vector<uid_t> named = {});

/// The user of the process at the other end of `fd`.
std::optional<uid_t> PeerUser(int fd);

/// Empty when the door at the other end of `fd` runs as one of `users`
/// (or as this program's user); else why not, as a sentence for the sysop
/// that names the user who serves `path`.
std::string CheckDoorPeer(int fd, const DoorUsers& users, const std::string& path);

/// A user's login name, or "uid N" when the user has none.
std::string UserName(uid_t uid);

/// The user a sysop names: a login name or a number; nothing when unknown.
std::optional<uid_t> FindUser(const std::string& name);

}  // namespace dalwick::platform::attach

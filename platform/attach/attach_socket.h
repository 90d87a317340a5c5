// The door's attach socket on disk: where it lives, opening it (replacing one
// a killed door left behind), reaching it, and who may.
#pragma once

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

/// True when the process at the other end of `fd` runs as this program's
/// user, or this program runs as root (the viewer's check of a door: in a
/// shared folder another user could serve a socket of that name and read
/// the sysop's keys).
bool PeerIsOurDoor(int fd);

}  // namespace dalwick::platform::attach

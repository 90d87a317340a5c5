// A stdio host as sysops build one with a remote-login daemon: Debian's
// telnetd (-E) or sshd (a ForceCommand) runs a wrapper script that starts the
// door, and a real telnet or ssh client in a tmux pane is the caller.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/harness/loopback_listener.h"
#include "tests/support/child_process.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {

/// The remote-login daemon in front of the wrapper; kLogin is login -h as
/// rlogind and telnetd run it (here on a local terminal), whose shell the
/// caller starts the wrapper from.
enum class LoginDaemon { kTelnetd, kSshd, kLogin };

/// What the test needs to run `daemon`: empty when it can run here, else why
/// not (the test then skips with that reason).
std::string Unavailable(LoginDaemon daemon);

/// A node folder (DOOR.SYS on COM1 for John Smith, DALWICK.CFG, DALWICK.DAT
/// with his flag, KEY.BIN), the wrapper script that starts the door in it
/// with the given settings, and the daemon serving one caller on a loopback
/// port, whose client runs in a tmux pane.
class RemoteLoginHost {
 public:
  /// `settings` are exported by the wrapper before it starts the door
  /// ("DALWICK_COM1=/dev/pts/5").
  RemoteLoginHost(LoginDaemon daemon, const std::vector<std::string>& settings);
  ~RemoteLoginHost();
  RemoteLoginHost(const RemoteLoginHost&) = delete;
  RemoteLoginHost& operator=(const RemoteLoginHost&) = delete;

  /// Starts the caller's client and the daemon on its connection; the
  /// problem in words when that fails, else empty.
  std::string Connect();
  /// The caller's terminal (valid after Connect).
  const TmuxSession& Caller() const { return *pane_; }
  /// Shown on the caller's pane once the client has ended.
  static constexpr const char* kClientEnded = "dalwick-test: the client ended";
  /// Every byte the caller's terminal was sent, once the client has ended
  /// (what a screen capture cannot show: lines cleared away at once).
  std::string CallerReceived() const;
  /// Waits until the door has ended (no process of it left in the node folder).
  bool WaitForDoorEnd(std::chrono::milliseconds limit = std::chrono::seconds(60));
  const std::filesystem::path& Node() const { return node_; }
  /// True when the daemon runs with a login records file of its own (a
  /// private /run, as root), so that its utmp records can be looked for.
  bool KeepsLoginRecords() const { return privateRun_; }

 private:
  std::string LogIn();

  LoginDaemon daemon_;
  std::filesystem::path node_;
  std::filesystem::path keys_;  // sshd's host key, the caller's key, the configuration
  harness::LoopbackListener listener_;
  bool privateRun_ = false;
  std::unique_ptr<TmuxSession> pane_;
  std::optional<Child> server_;
};

}  // namespace dalwick::testing

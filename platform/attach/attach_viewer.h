// The viewer's side of attaching (`dalwick attach`): reaching a door's
// socket, asking it about its node, and showing its screen on the sysop's
// terminal with the sysop's keys going back to it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/attach/attach_protocol.h"
#include "platform/attach/attach_socket.h"
#include "platform/base/unique_fd.h"
#include "platform/keys/keyboard.h"
#include "platform/screen/screen.h"

namespace dalwick::platform::attach {

/// The key that detaches a viewer: Ctrl-] (as in telnet), which no door
/// key uses.
inline constexpr char kDetachKey = 0x1D;

/// What a viewer asks of a door's socket.
struct ViewerRequest {
  std::string path;
  char mode = kModeView;  // kModeView or kModeList
  std::chrono::milliseconds patience{};
  DoorUsers doors{};  // whose doors this viewer talks to
  /// Runs once when the door has not answered within a second (it may be
  /// busy in a transfer).
  std::function<void()> waiting{};
};

/// A viewer's connection to a door, once the door has answered its hello.
class ViewerLink {
 public:
  ViewerLink() = default;
  ViewerLink(ViewerLink&& other) noexcept = default;
  ViewerLink& operator=(ViewerLink&& other) noexcept = default;
  ViewerLink(const ViewerLink&) = delete;
  ViewerLink& operator=(const ViewerLink&) = delete;

  /// Connects to the request's socket, checks that one of its door users
  /// serves it, says hello in its mode and waits up to its patience for the
  /// door's answer.
  static ViewerLink Open(const ViewerRequest& request);

  /// True when the door answered with its info (and, for a viewer, took it).
  bool Ok() const { return static_cast<bool>(fd_); }
  /// Why not, as a sentence for the sysop (the door's refusal, or the error).
  const std::string& Error() const { return error_; }
  /// True when a door was reached at all (false: nobody listens there, as
  /// behind a socket a killed door left).
  bool Reached() const { return reached_; }
  /// True when the socket is served by a user this viewer does not trust.
  bool Untrusted() const { return !servedBy_.empty(); }
  /// Who serves an untrusted socket.
  const std::string& ServedBy() const { return servedBy_; }
  const NodeInfo& Info() const { return info_; }
  int Fd() const { return fd_.get(); }
  FrameReader& Reader() { return reader_; }

 private:
  UniqueFd fd_;
  bool reached_ = false;
  std::string error_;
  std::string servedBy_;
  NodeInfo info_;
  FrameReader reader_;
};

/// How a view ended.
enum class ViewEnd { kDetached, kDoorEnded };

/// Shows the door's screen on `renderer` and sends the keys of `keyboard`
/// until the sysop presses kDetachKey or the door goes. `runShell` runs the
/// sysop's shell in this terminal when the door asks for it (F5).
ViewEnd RunView(ViewerLink& link, Renderer& renderer, Keyboard& keyboard,
                const std::function<void()>& runShell);

}  // namespace dalwick::platform::attach

// The door's side of attaching: the local screen served on a Unix socket to
// one viewer (`dalwick attach`), whose keys join the sysop's keyboard.
//
// Wiring in a door's main.cpp:
//
//   attach::AttachServer server(term.Renderer(), [&] { return NodeInfo of the session; });
//   screen.AttachRenderer(&server);            // the terminal (if any) and the viewer
//   line.FollowFlushes([&] { server.SendHeld(); });   // the viewer's frames after the caller's
//   bytes attach::AttachKeyboard keys(term.Keyboard(), server); PollWaiter waiter(line, keys,
//   &server);    // the wait wakes for the socket too
//   ... once the node number is known: server.Listen(SocketPath(folder, node));
//
// The door never waits for a viewer, and the caller's bytes and keys go
// first. A change to the screen is held while the door works; it goes to the
// viewer when the door's wait has had a quiet millisecond (no key), right
// after the caller's bytes when the door flushes the line for a delay or
// another program, and at the next change when held longer than kMostHeld
// (a caller typing without a pause, output with no wait in it). Frames go
// out without blocking; while one is still on its way, the changes behind it
// are held back and go as one difference when the viewer has read (a slow or
// stopped viewer sees fewer, later frames). A viewer that goes away is
// forgotten. The socket is removed when the server ends.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/attach/attach_protocol.h"
#include "platform/base/unique_fd.h"
#include "platform/keys/keyboard.h"
#include "platform/line/line.h"
#include "platform/line/waiter.h"
#include "platform/screen/screen.h"

namespace dalwick::platform::attach {

/// The longest a change waits for the caller's line to be flushed before it
/// goes to the viewer anyway (output with no wait in it, such as progress).
inline constexpr std::chrono::milliseconds kMostHeld{100};

/// The refusals a viewer may read.
inline constexpr std::string_view kOtherUser =
    "Only the door's own user (or root) may attach to this node.";
std::string BusyText(int node);

class AttachServer : public Renderer, public WaitSource {
 public:
  /// `local` is the door's own terminal renderer (nullptr when headless);
  /// `info` tells the node, the caller and the time left as they stand.
  AttachServer(Renderer* local, std::function<NodeInfo()> info);
  ~AttachServer() override;
  AttachServer(const AttachServer&) = delete;
  AttachServer& operator=(const AttachServer&) = delete;

  /// Serves the screen on `path` from now on; "" when it does, else why not.
  std::string Listen(const std::string& path);
  /// The socket's path; "" while not listening.
  const std::string& Path() const { return path_; }
  /// True while a viewer is attached.
  bool HasViewer() const { return viewer_ != nullptr; }

  /// The viewer's next key, "" when none waits.
  std::string NextKey();

  /// Asks the viewer to run the sysop's shell in its own terminal and waits,
  /// asleep, until it says the shell has ended, goes away, or the caller's
  /// line (`lineHandle`, -1 for none) hangs up. Keys typed meanwhile are
  /// dropped. False when no viewer is attached.
  bool RunViewerShell(int lineHandle);

  // Renderer: the door's terminal first, then the viewer.
  void Present(const CellScreen& screen) override;
  void Beep() override;

  // WaitSource: new viewers, their keys and the room to send them more.
  int WaitHandle() const override { return epollFd_.get(); }
  void Service() override;
  /// True while changes wait to go to the viewer (and the socket has room).
  bool WorkWaiting() const override;
  /// Sends the held changes: the door is waiting and nothing came.
  void Quiet() override { SendHeld(); }

  /// Sends the viewer what changed on the screen (the caller's line has just
  /// been flushed).
  void SendHeld();

 private:
  struct Peer;
  void Accept();
  void ReadFrom(Peer& peer);
  void Greet(std::unique_ptr<Peer> peer, char mode);
  void Send(Peer& peer, const std::string& bytes);
  void Flush(Peer& peer);
  void SendScreen();
  void Watch(Peer& peer);
  void Drop(std::unique_ptr<Peer>& peer);

  Renderer* local_;
  std::function<NodeInfo()> info_;
  UniqueFd listenFd_;
  UniqueFd epollFd_;
  std::string path_;
  unsigned long long inode_ = 0;
  std::unique_ptr<Peer> viewer_;
  std::vector<std::unique_ptr<Peer>> pending_;  // connected, not yet said hello
  std::deque<std::string> keys_;
  const CellScreen* screen_ = nullptr;
  ScreenImage shown_{};  // what the viewer has been sent
  bool held_ = false;    // changes not sent to the viewer yet
  std::chrono::steady_clock::time_point heldSince_{};
  std::uint64_t version_ = 0;  // the screen's version at the last Present
  bool shellEnded_ = false;
};

/// The sysop's keyboard with a viewer's keys added: the door's own terminal
/// first, then the viewer's, both in PC key codes.
class AttachKeyboard : public Keyboard {
 public:
  AttachKeyboard(Keyboard& local, AttachServer& server) : local_(local), server_(server) {}
  std::string ReadKey() override;
  int WaitHandle() const override { return local_.WaitHandle(); }
  /// The sysop's own terminal decides: a viewer only looks on.
  bool HungUp() const override { return local_.HungUp(); }
  /// True when the last key read came from the viewer.
  bool LastFromViewer() const { return lastFromViewer_; }

 private:
  Keyboard& local_;
  AttachServer& server_;
  bool lastFromViewer_ = false;
};

}  // namespace dalwick::platform::attach

// The viewer: a door's screen on this terminal, this terminal's keys to the door.
#include "platform/attach/attach_viewer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/attach/attach_socket.h"

namespace dalwick::platform::attach {
namespace {

using Clock = std::chrono::steady_clock;

// How often an idle viewer looks at its terminal's size.
constexpr int kResizeCheckMs = 500;

// Sends a small frame whole; false when the door has gone. A door busy
// elsewhere (a transfer) reads later: the socket holds far more keys than a
// sysop types meanwhile, and what does not fit is dropped.
bool SendFrame(int fd, const std::string& frame) {
  std::size_t at = 0;
  while (at < frame.size()) {
    const ssize_t n = send(fd, frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      // While nothing has gone out the frame can be dropped whole, which still counts as success.
      // Once a part is in the stream the rest has to follow it, so the loop waits for room.
      if (at == 0 || poll(&p, 1, 1000) <= 0) return true;
      continue;
    }
    if (n <= 0) return false;
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads what waits; false when the door has closed its end.
bool ReadInto(int fd, FrameReader& reader) {
  char buffer[8192];
  for (;;) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // Bytes received before the close are already in the reader, so callers take out its frames
    // before they act on false.
    if (n <= 0) return false;
    reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
}

void ShowImage(CellScreen& screen, const ScreenImage& image) {
  for (int row = 1; row <= CellScreen::kRows; ++row) {
    for (int col = 1; col <= CellScreen::kCols; ++col) {
      // Rows and columns count from 1 and the cells from 0, so row 2, column 1 is cell kCols.
      screen.Put(row, col, image.cells[(row - 1) * CellScreen::kCols + (col - 1)]);
    }
  }
  screen.SetCursor(image.cursorRow, image.cursorCol);
  screen.ShowCursor(image.cursorVisible);
}

}  // namespace

// The descriptor moves into the link only when the info arrives, which is what Ok() tests. Every
// other way out leaves an error text and closes the connection as the local result goes out of
// scope.
ViewerLink ViewerLink::Open(const ViewerRequest& request) {
  const std::string& path = request.path;
  ViewerLink link;
  SocketResult connected = ConnectTo(path);
  if (!connected.fd) {
    link.error_ = connected.errorCode == ECONNREFUSED || connected.errorCode == ENOENT
                      ? "no door serves " + path
                      : connected.error;
    return link;
  }
  const int fd = connected.fd.get();
  link.reached_ = true;
  // This comes before the hello, so a door of an untrusted user is sent nothing and its frames are
  // not read.
  if (std::string refused = CheckDoorPeer(fd, request.doors, path); !refused.empty()) {
    link.error_ = std::move(refused);
    const std::optional<uid_t> peer = PeerUser(fd);
    // Untrusted() tests this text for being empty, so it needs a value even when the peer is
    // unknown.
    link.servedBy_ = peer ? UserName(*peer) : "an unknown user";
    return link;
  }
  if (!SendFrame(fd, EncodeFrame(FrameType::kHello, std::string(1, request.mode)))) {
    link.error_ = "the door behind " + path + " closed the connection";
    return link;
  }
  const auto start = Clock::now();
  const auto deadline = start + request.patience;
  bool toldWaiting = false;
  for (;;) {
    // The close is only noted here: a door may refuse and hang up at once, and its refusal should
    // be reported rather than the lost connection.
    const bool open = ReadInto(fd, link.reader_);
    if (std::optional<Frame> frame = link.reader_.Next()) {
      if (frame->type == FrameType::kInfo) {
        if (std::optional<NodeInfo> info = DecodeInfo(frame->payload)) {
          link.info_ = *info;
          // Frames that arrived behind the info stay in the link's reader, where RunView picks
          // them up.
          link.fd_ = std::move(connected.fd);
          return link;
        }
      }
      link.error_ = frame->type == FrameType::kRefused ? frame->payload
                                                       : "the door sent something unexpected";
      break;
    }
    if (!open || link.reader_.Broken()) {
      link.error_ = "the door behind " + path + " closed the connection";
      break;
    }
    const auto now = Clock::now();
    if (now >= deadline) {
      link.error_ = "the door behind " + path + " did not answer";
      break;
    }
    if (!toldWaiting && now - start >= std::chrono::seconds(1)) {
      toldWaiting = true;
      if (request.waiting) request.waiting();
    }
    // With a patience of 5 s the first wait ends at 1 s, so that the waiting callback can run, and
    // the next at 5 s.
    const auto next = toldWaiting ? deadline : std::min(deadline, start + std::chrono::seconds(1));
    pollfd p{fd, POLLIN, 0};
    // Rounding up turns a remaining 0.4 ms into 1; rounding down would give 0 and spin until the
    // deadline. The result is not needed, as the loop reads and checks the time again.
    poll(&p, 1, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));
  }
  return link;
}

ViewEnd RunView(ViewerLink& link, Renderer& renderer, Keyboard& keyboard,
                const std::function<void()>& runShell) {
  CellScreen screen;
  screen.AttachRenderer(&renderer);
  ScreenImage image;
  const int fd = link.Fd();
  for (;;) {
    bool changed = false;
    bool doorGone = false;
    // The end is acted on only after the frames already read are applied and shown, so the door's
    // last screen still appears.
    if (!ReadInto(fd, link.Reader())) doorGone = true;
    while (std::optional<Frame> frame = link.Reader().Next()) {
      switch (frame->type) {
        case FrameType::kScreen:
          // The call stands before the || so that it runs even when an earlier frame has set
          // changed; the other way round, later updates would be skipped.
          changed = ApplyScreen(image, frame->payload) || changed;
          break;
        case FrameType::kDiff:
          changed = ApplyDiff(image, frame->payload) || changed;
          break;
        case FrameType::kBell:
          renderer.Beep();
          break;
        case FrameType::kShell:
          // Frames ahead of the shell request are shown first, so the terminal is up to date when
          // the shell takes it.
          if (changed) ShowImage(screen, image);
          screen.Present();
          if (runShell) runShell();
          // Sent even when there is no shell to run, because the door waits for this answer in
          // RunViewerShell.
          if (!SendFrame(fd, EncodeFrame(FrameType::kShellEnded))) doorGone = true;
          changed = true;
          break;
        default:
          break;
      }
    }
    if (link.Reader().Broken()) doorGone = true;
    if (changed) ShowImage(screen, image);
    screen.Present();
    if (doorGone) return ViewEnd::kDoorEnded;

    for (std::string key = keyboard.ReadKey(); !key.empty(); key = keyboard.ReadKey()) {
      // Only a key of exactly this one byte detaches; a longer key that contains it goes to the
      // door.
      if (key.size() == 1 && key[0] == kDetachKey) return ViewEnd::kDetached;
      if (!SendFrame(fd, EncodeFrame(FrameType::kKey, key))) return ViewEnd::kDoorEnded;
    }

    pollfd fds[2] = {{fd, POLLIN, 0}, {keyboard.WaitHandle(), POLLIN, 0}};
    // A keyboard without a handle is left out of the poll, and its keys are then picked up when
    // the door sends something or the timeout passes.
    const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
    if (poll(fds, count, kResizeCheckMs) < 0 && errno != EINTR) return ViewEnd::kDoorEnded;
    // A terminal that hung up has no sysop left to watch.
    if (count == 2 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      return ViewEnd::kDetached;
    }
  }
}

}  // namespace dalwick::platform::attach

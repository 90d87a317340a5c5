// The door's attach socket: one viewer of the local screen, its keys, its shell.
#include "platform/attach/attach_server.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/attach/attach_socket.h"

namespace dalwick::platform::attach {
namespace {

// Connections that have not said hello yet; the oldest goes when more come.
constexpr std::size_t kMostPending = 4;
// Keys the door has not read yet; a flood beyond this is dropped.
constexpr std::size_t kMostKeys = 256;

}  // namespace

std::string BusyText(int node) {
  return "Node " + std::to_string(node) +
         " already has a viewer attached; only one viewer at a time may attach.";
}

struct AttachServer::Peer {
  explicit Peer(UniqueFd descriptor) : fd(std::move(descriptor)) {}

  UniqueFd fd;
  FrameReader reader;
  std::string out;  // bytes the socket had no room for yet
  bool watchingOut = false;
  bool gone = false;  // hung up, or spoke nonsense
};

AttachServer::AttachServer(Renderer* local, std::function<NodeInfo()> info)
    : local_(local), info_(std::move(info)), epollFd_(epoll_create1(EPOLL_CLOEXEC)) {}

AttachServer::~AttachServer() {
  viewer_.reset();
  pending_.clear();
  if (listenFd_) {
    listenFd_.Reset();
    // Only our own socket goes: another door may have put its own in its place.
    struct stat st {};
    if (stat(path_.c_str(), &st) == 0 && static_cast<unsigned long long>(st.st_ino) == inode_) {
      unlink(path_.c_str());
    }
  }
}

std::string AttachServer::Listen(const std::string& path) {
  if (listenFd_ || !epollFd_) return "already serving the screen";
  SocketResult result = ListenAt(path);
  if (!result.fd) return result.error;
  listenFd_ = std::move(result.fd);
  path_ = path;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) inode_ = static_cast<unsigned long long>(st.st_ino);
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listenFd_.get();
  epoll_ctl(epollFd_.get(), EPOLL_CTL_ADD, listenFd_.get(), &event);
  return {};
}

void AttachServer::Watch(Peer& peer) {
  epoll_event event{};
  event.events = EPOLLIN | (peer.out.empty() ? 0u : static_cast<unsigned>(EPOLLOUT));
  event.data.fd = peer.fd.get();
  if (epoll_ctl(epollFd_.get(), EPOLL_CTL_MOD, peer.fd.get(), &event) != 0) {
    epoll_ctl(epollFd_.get(), EPOLL_CTL_ADD, peer.fd.get(), &event);
  }
  peer.watchingOut = !peer.out.empty();
}

void AttachServer::Drop(std::unique_ptr<Peer>& peer) {
  if (peer == nullptr) return;
  epoll_ctl(epollFd_.get(), EPOLL_CTL_DEL, peer->fd.get(), nullptr);
  peer.reset();
}

void AttachServer::Flush(Peer& peer) {
  while (!peer.out.empty()) {
    const ssize_t n =
        send(peer.fd.get(), peer.out.data(), peer.out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      peer.gone = true;
      peer.out.clear();
      break;
    }
    peer.out.erase(0, static_cast<std::size_t>(n));
  }
  if (peer.watchingOut != !peer.out.empty()) Watch(peer);
}

void AttachServer::Send(Peer& peer, const std::string& bytes) {
  peer.out += bytes;
  Flush(peer);
}

void AttachServer::SendScreen() {
  if (viewer_ == nullptr || screen_ == nullptr || !viewer_->out.empty()) return;
  const ScreenImage now = ImageOf(*screen_);
  const std::string frame = EncodeChanges(shown_, now);
  held_ = false;
  if (frame.empty()) return;
  shown_ = now;
  Send(*viewer_, frame);
}

void AttachServer::Present(const CellScreen& screen) {
  if (local_ != nullptr) local_->Present(screen);
  screen_ = &screen;
  if (viewer_ == nullptr) return;
  // Nothing changed since the last look, or nothing the viewer would see
  // (the cursor put where it stands): nothing to hold.
  if (!held_ && (screen.Version() == version_ || ImageOf(screen) == shown_)) {
    version_ = screen.Version();
    return;
  }
  version_ = screen.Version();
  const auto now = std::chrono::steady_clock::now();
  if (!held_) {
    held_ = true;
    heldSince_ = now;
  } else if (now - heldSince_ >= kMostHeld) {
    SendHeld();
  }
}

void AttachServer::SendHeld() {
  if (viewer_ == nullptr || !held_) return;
  if (!viewer_->out.empty()) Flush(*viewer_);
  // Still on its way: the changes stay held until the viewer has read.
  if (viewer_->out.empty()) SendScreen();
  if (viewer_->gone) Drop(viewer_);
}

void AttachServer::Beep() {
  if (local_ != nullptr) local_->Beep();
  // A bell behind a frame still on its way is not worth holding.
  if (viewer_ != nullptr && viewer_->out.empty()) Send(*viewer_, EncodeFrame(FrameType::kBell));
}

void AttachServer::Accept() {
  for (;;) {
    UniqueFd fd(accept4(listenFd_.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd) {
      if (errno == EINTR) continue;
      return;  // EAGAIN: no more waiting; anything else: try on the next wake
    }
    auto peer = std::make_unique<Peer>(std::move(fd));
    if (!PeerMayAttach(peer->fd.get())) {
      // Told once, without waiting, and closed as it goes.
      const std::string refusal = EncodeFrame(FrameType::kRefused, kOtherUser);
      (void)!send(peer->fd.get(), refusal.data(), refusal.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      continue;
    }
    if (pending_.size() >= kMostPending) {
      Drop(pending_.front());
      pending_.erase(pending_.begin());
    }
    Watch(*peer);
    pending_.push_back(std::move(peer));
  }
}

void AttachServer::ReadFrom(Peer& peer) {
  char buffer[512];
  for (;;) {
    const ssize_t n = recv(peer.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (n <= 0) {
      peer.gone = true;
      break;
    }
    peer.reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
  }
  if (peer.reader.Broken()) peer.gone = true;
}

void AttachServer::Greet(std::unique_ptr<Peer> peer, char mode) {
  NodeInfo info = info_ ? info_() : NodeInfo{};
  info.viewerAttached = viewer_ != nullptr;
  if (mode == kModeList) {
    Send(*peer, EncodeFrame(FrameType::kInfo, EncodeInfo(info)));
    Drop(peer);
    return;
  }
  if (viewer_ != nullptr) {
    Send(*peer, EncodeFrame(FrameType::kRefused, BusyText(info.node)));
    Drop(peer);
    return;
  }
  Send(*peer, EncodeFrame(FrameType::kInfo, EncodeInfo(info)));
  viewer_ = std::move(peer);
  keys_.clear();
  if (screen_ != nullptr) {
    shown_ = ImageOf(*screen_);
    Send(*viewer_, EncodeScreen(shown_));
  } else {
    // Nothing was shown yet: the first Present sends every cell that is not blank.
    shown_ = ScreenImage{};
  }
  held_ = false;
}

bool AttachServer::WorkWaiting() const {
  return held_ && viewer_ != nullptr && viewer_->out.empty();
}

void AttachServer::Service() {
  if (!listenFd_) return;
  // One look at the socket's readiness; the work below only when there is some.
  epoll_event events[8];
  if (epoll_wait(epollFd_.get(), events, 8, 0) <= 0) return;
  Accept();
  for (std::size_t i = 0; i < pending_.size();) {
    ReadFrom(*pending_[i]);
    const std::optional<Frame> hello = pending_[i]->reader.Next();
    if (hello && hello->type == FrameType::kHello && hello->payload.size() == 1) {
      std::unique_ptr<Peer> peer = std::move(pending_[i]);
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      Greet(std::move(peer), hello->payload[0]);
      continue;
    }
    if (hello || pending_[i]->gone) {
      Drop(pending_[i]);
      pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    ++i;
  }
  if (viewer_ == nullptr) return;
  ReadFrom(*viewer_);
  while (std::optional<Frame> frame = viewer_->reader.Next()) {
    if (frame->type == FrameType::kKey && !frame->payload.empty() && frame->payload.size() <= 2) {
      if (keys_.size() < kMostKeys) keys_.push_back(std::move(frame->payload));
    } else if (frame->type == FrameType::kShellEnded) {
      shellEnded_ = true;
    }
  }
  Flush(*viewer_);
  if (viewer_->gone) Drop(viewer_);
}

std::string AttachServer::NextKey() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

bool AttachServer::RunViewerShell(int lineHandle) {
  if (viewer_ == nullptr) return false;
  shellEnded_ = false;
  Send(*viewer_, EncodeFrame(FrameType::kShell));
  while (viewer_ != nullptr && !viewer_->gone && !shellEnded_) {
    // The caller's line wakes this wait only by hanging up: what the caller
    // types meanwhile stays on the line, as in the local shell.
    pollfd fds[2] = {
        {viewer_->fd.get(), static_cast<short>(POLLIN | (viewer_->out.empty() ? 0 : POLLOUT)), 0},
        {lineHandle, POLLRDHUP, 0}};
    const int ready = poll(fds, lineHandle >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno != EINTR) break;
    if (lineHandle >= 0 && (fds[1].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))) break;
    ReadFrom(*viewer_);
    while (std::optional<Frame> frame = viewer_->reader.Next()) {
      if (frame->type == FrameType::kShellEnded) shellEnded_ = true;
    }
    Flush(*viewer_);
  }
  if (viewer_ != nullptr && viewer_->gone) Drop(viewer_);
  keys_.clear();
  return true;
}

std::string AttachKeyboard::ReadKey() {
  std::string key = local_.ReadKey();
  if (!key.empty()) {
    lastFromViewer_ = false;
    return key;
  }
  server_.Service();
  key = server_.NextKey();
  if (!key.empty()) lastFromViewer_ = true;
  return key;
}

}  // namespace dalwick::platform::attach

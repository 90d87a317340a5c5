// The door's attach socket on real Unix sockets: the socket file's life, one
// viewer at a time, keys, a viewer that does not read (the door never waits
// and the viewer catches up), another user refused, the viewer's shell.
#include "platform/attach/attach_server.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/attach/attach_shell.h"
#include "platform/attach/attach_socket.h"
#include "platform/attach/attach_viewer.h"
#include "tests/support/pty_pair.h"

namespace dalwick::platform::attach {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

// A viewer driven by hand: connects, says hello, reads frames.
class TestViewer {
 public:
  TestViewer(const std::string& path, char mode) {
    fd_ = ConnectTo(path).fd.Release();
    const std::string hello = EncodeFrame(FrameType::kHello, std::string(1, mode));
    EXPECT_EQ(send(fd_, hello.data(), hello.size(), MSG_NOSIGNAL), 4);
  }
  ~TestViewer() { Close(); }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }
  void Send(FrameType type, std::string_view payload = {}) {
    const std::string frame = EncodeFrame(type, payload);
    EXPECT_EQ(send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(frame.size()));
  }
  /// Bytes waiting unread on the viewer's side of the socket.
  int Unread() const {
    int count = 0;
    ioctl(fd_, FIONREAD, &count);
    return count;
  }
  /// Reads and applies everything that waits; false once the door has closed.
  bool ReadAll() {
    char buffer[65536];
    bool open = true;
    for (;;) {
      const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n == 0) open = false;
      if (n <= 0) break;
      reader_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    while (std::optional<Frame> frame = reader_.Next()) {
      frames.push_back(frame->type);
      if (frame->type == FrameType::kScreen) {
        EXPECT_TRUE(ApplyScreen(image, frame->payload));
      }
      if (frame->type == FrameType::kDiff) {
        EXPECT_TRUE(ApplyDiff(image, frame->payload));
      }
      if (frame->type == FrameType::kRefused) refusal = frame->payload;
      if (frame->type == FrameType::kInfo) info = DecodeInfo(frame->payload);
    }
    return open;
  }
  int fd() const { return fd_; }

  ScreenImage image;
  std::vector<FrameType> frames;
  std::string refusal;
  std::optional<NodeInfo> info;

 private:
  int fd_ = -1;
  FrameReader reader_;
};

class AttachServerTest : public ::testing::Test {
 protected:
  AttachServerTest() {
    char pattern[] = "/tmp/dalwick-attach-unit-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = SocketPath(dir_.string(), 3);
  }
  ~AttachServerTest() override { fs::remove_all(dir_); }

  std::unique_ptr<AttachServer> Serve() {
    auto server = std::make_unique<AttachServer>(
        nullptr, [] { return NodeInfo{.node = 3, .timeLeft = 42, .callerName = "John Smith"}; });
    EXPECT_EQ(server->Listen(path_), "");
    return server;
  }

  fs::path dir_;
  std::string path_;
};

TEST_F(AttachServerTest, TheSocketIsPrivateReplacesAStaleOneAndGoesWithTheDoor) {
  {
    // What a killed door leaves: a socket file nobody listens on.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path_.c_str());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);
  }
  std::unique_ptr<AttachServer> server = Serve();
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A live door's socket is not taken over.
  AttachServer second(nullptr, {});
  EXPECT_EQ(second.Listen(path_), "another door serves " + path_);
  server.reset();
  EXPECT_FALSE(fs::exists(path_));

  // A file of that name that is no socket is left alone.
  std::ofstream(path_) << "notes";
  AttachServer third(nullptr, {});
  EXPECT_EQ(third.Listen(path_), path_ + " exists and is not a socket; it was left alone");
  EXPECT_TRUE(fs::is_regular_file(path_));
}

TEST_F(AttachServerTest, OneViewerAtATimeItsKeysAndTheListAnswer) {
  std::unique_ptr<AttachServer> server = Serve();
  CellScreen screen;
  screen.Write("Welcome");
  server->Present(screen);
  NoKeyboard local;
  AttachKeyboard keyboard(local, *server);

  TestViewer viewer(path_, kModeView);
  server->Service();
  ASSERT_TRUE(viewer.ReadAll());
  ASSERT_TRUE(server->HasViewer());
  ASSERT_TRUE(viewer.info.has_value());
  EXPECT_EQ(viewer.info->callerName, "John Smith");
  EXPECT_EQ(viewer.image, ImageOf(screen));

  TestViewer second(path_, kModeView);
  server->Service();
  EXPECT_FALSE(second.ReadAll());  // refused and closed
  EXPECT_EQ(second.refusal, BusyText(3));

  TestViewer list(path_, kModeList);
  server->Service();
  list.ReadAll();
  ASSERT_TRUE(list.info.has_value());
  EXPECT_EQ(list.info->node, 3);
  EXPECT_EQ(list.info->timeLeft, 42);
  EXPECT_TRUE(list.info->viewerAttached);

  viewer.Send(FrameType::kKey, std::string("\0H", 2));
  viewer.Send(FrameType::kKey, "a");
  EXPECT_EQ(keyboard.ReadKey(), std::string("\0H", 2));
  EXPECT_TRUE(keyboard.LastFromViewer());
  EXPECT_EQ(keyboard.ReadKey(), "a");
  EXPECT_EQ(keyboard.ReadKey(), "");

  // Gone: forgotten, and the next viewer is taken.
  viewer.Close();
  server->Service();
  EXPECT_FALSE(server->HasViewer());
  TestViewer next(path_, kModeView);
  server->Service();
  next.ReadAll();
  EXPECT_TRUE(server->HasViewer());
  EXPECT_TRUE(next.refusal.empty());
}

TEST_F(AttachServerTest, AViewerThatDoesNotReadNeverHoldsTheDoorAndThenCatchesUp) {
  std::unique_ptr<AttachServer> server = Serve();
  CellScreen screen;
  server->Present(screen);
  TestViewer viewer(path_, kModeView);
  server->Service();

  // 3000 whole-screen changes (12 MB as whole screens) at a viewer that reads nothing.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3000; ++i) {
    screen.Clear(static_cast<std::uint8_t>(i));
    screen.Write("frame " + std::to_string(i));
    server->Present(screen);
    server->SendHeld();  // as when the door has sent the caller's line its bytes
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // The door stopped sending once the socket was full: only what fits waits.
  EXPECT_LT(viewer.Unread(), 2 * 1024 * 1024);

  // Reading again, the viewer gets the screen as it now stands.
  for (int round = 0; round < 1000 && viewer.image != ImageOf(screen); ++round) {
    ASSERT_TRUE(viewer.ReadAll());
    server->Service();  // the socket has room again
    server->Quiet();    // and the door's wait has a quiet moment
  }
  EXPECT_EQ(viewer.image, ImageOf(screen));
}

TEST_F(AttachServerTest, AnotherUsersViewerAndAnotherUsersDoorAreRefusedByTheirCredentials) {
  if (geteuid() != 0) GTEST_SKIP() << "connecting as another user needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  std::unique_ptr<AttachServer> server = Serve();
  // Opened wide, so that only the check of the peer's user stands in the way.
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(path_, fs::perms::all);
  testing::FdPair report = testing::OpenPipe();
  const pid_t child = fork();
  if (child == 0) {
    if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0) _exit(2);
    // The folder is root's, so this viewer trusts the door; the door refuses it.
    std::string got =
        ViewerLink::Open({.path = path_, .patience = 5s, .doors = DoorUsersFor(path_)}).Error() +
        "\n";
    TestViewer viewer(path_, kModeView);
    pollfd p{viewer.fd(), POLLIN, 0};
    poll(&p, 1, 5000);
    viewer.ReadAll();
    got += viewer.refusal;
    (void)!write(report.second.get(), got.data(), got.size());
    _exit(0);
  }
  report.second.Reset();
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    server->Service();
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(testing::ReadQuiet(report.first.get(), 50ms),
            std::string(kOtherUser) + "\n" + std::string(kOtherUser));
  EXPECT_FALSE(server->HasViewer());
}

TEST_F(AttachServerTest, TheViewersShellEndsOnItsWordItsHangUpOrTheCallersHangUp) {
  std::unique_ptr<AttachServer> server = Serve();
  CellScreen screen;
  server->Present(screen);
  {
    TestViewer viewer(path_, kModeView);
    server->Service();
    std::thread sysop([&] {
      // The viewer runs its shell, then says it has ended.
      while (std::find(viewer.frames.begin(), viewer.frames.end(), FrameType::kShell) ==
             viewer.frames.end()) {
        pollfd p{viewer.fd(), POLLIN, 0};
        poll(&p, 1, 100);
        viewer.ReadAll();
      }
      viewer.Send(FrameType::kShellEnded);
    });
    EXPECT_TRUE(server->RunViewerShell(-1));
    sysop.join();
    EXPECT_TRUE(server->HasViewer());
  }
  // A viewer gone during the shell ends the wait.
  server->Service();
  EXPECT_FALSE(server->HasViewer());
  TestViewer viewer(path_, kModeView);
  server->Service();
  ASSERT_TRUE(server->HasViewer());
  std::thread leaving([&] {
    std::this_thread::sleep_for(20ms);
    viewer.Close();
  });
  EXPECT_TRUE(server->RunViewerShell(-1));
  leaving.join();
  EXPECT_FALSE(server->HasViewer());

  // The caller hanging up ends it as well.
  TestViewer third(path_, kModeView);
  server->Service();
  testing::FdPair line = testing::OpenSocketPair();
  std::thread hangUp([&] {
    std::this_thread::sleep_for(20ms);
    line.second.Reset();
  });
  EXPECT_TRUE(server->RunViewerShell(line.first.get()));
  hangUp.join();
  EXPECT_FALSE(AttachServer(nullptr, {}).RunViewerShell(-1));
}

}  // namespace
}  // namespace dalwick::platform::attach

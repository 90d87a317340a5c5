// A false node in a shared attach folder: another user (nobody) serves
// dalwick-node1.sock in a folder of mode 1777 that root owns, and waits for
// the sysop's keys (a password typed into a prompt it drew, say). Root's own `dalwick attach`, on a
// real terminal, refuses it with the serving user's name and sends it nothing: no hello, no key the
// sysop types afterwards.
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/attach/attach_protocol.h"
#include "platform/attach/attach_socket.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Serves `path` as `user` until the write end of `stop` closes: a node's
// greeting to whoever connects, and every byte it sends
// back copied to `report`'s write end. Writes "L" there first, once it listens.
pid_t ServeFalseNode(const passwd& user, const std::string& path, FdPair& stop, FdPair& report) {
  const pid_t child = fork();
  if (child != 0) {
    stop.first.Reset();
    report.second.Reset();
    return child;
  }
  stop.second.Reset();
  report.first.Reset();
  const int stopEnd = stop.first.get();
  const int reportEnd = report.second.get();
  if (setgid(user.pw_gid) != 0 || setuid(user.pw_uid) != 0) _exit(2);
  platform::attach::SocketResult listening = platform::attach::ListenAt(path);
  if (!listening.fd) _exit(3);
  (void)!write(reportEnd, "L", 1);
  int viewer = -1;
  for (;;) {
    pollfd fds[2] = {{stopEnd, POLLIN, 0}, {viewer >= 0 ? viewer : listening.fd.get(), POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents != 0) _exit(0);
    if (fds[1].revents == 0) continue;
    if (viewer < 0) {
      viewer = accept(listening.fd.get(), nullptr, nullptr);
      if (viewer < 0) continue;
      // A node's greeting; a real false node would go on to draw a password
      // prompt for the sysop to answer.
      const std::string greeting = platform::attach::EncodeFrame(
          platform::attach::FrameType::kInfo,
          platform::attach::EncodeInfo({.node = 1, .timeLeft = 60, .callerName = "Sysop"}));
      (void)!send(viewer, greeting.data(), greeting.size(), MSG_NOSIGNAL);
      continue;
    }
    char bytes[4096];
    const ssize_t n = recv(viewer, bytes, sizeof bytes, 0);
    if (n <= 0) {
      close(viewer);
      viewer = -1;
      continue;
    }
    (void)!write(reportEnd, bytes, static_cast<std::size_t>(n));
  }
}

TEST(AttachToAFalseNode, RootsViewerRefusesAnotherUsersSocketInASharedFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "serving as another user needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  char pattern[] = "/tmp/dalwick-shared-attach-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  const std::string socket = platform::attach::SocketPath(dir.string(), 1);

  FdPair stop = OpenPipe();
  FdPair report = OpenPipe();
  const pid_t node = ServeFalseNode(*nobody, socket, stop, report);
  char listening = 0;
  ASSERT_EQ(read(report.first.get(), &listening, 1), 1);
  ASSERT_EQ(listening, 'L');

  {
    TmuxSession::Options options;
    options.command = {"sh", "-c",
                       BinDir() + "/dalwick attach " + socket + "; echo EXITED:$?; exec sleep 600"};
    options.env = {{"TERM", "xterm-256color"}, {"LANG", "C.UTF-8"}};
    options.workDir = dir.string();
    options.width = 250;  // the refusal on one row
    TmuxSession viewer(options);
    ASSERT_TRUE(viewer.Started());
    const bool ended = viewer.WaitFor("EXITED:", 20s);
    // The sysop answers the prompt and presses a sysop's key either way.
    viewer.SendText("s3cret");
    viewer.SendKeys({"Enter", "F5"});
    EXPECT_TRUE(ended) << "the viewer stays attached:\n" << viewer.Capture();
    const std::string pane = viewer.Capture();
    EXPECT_NE(pane.find("EXITED:1"), std::string::npos) << pane;
    EXPECT_NE(pane.find("served by nobody"), std::string::npos) << pane;
    EXPECT_NE(pane.find("not attaching"), std::string::npos) << pane;
  }
  stop.second.Reset();  // the false node ends
  std::string received;
  char bytes[4096];
  for (ssize_t n; (n = read(report.first.get(), bytes, sizeof bytes)) > 0;) {
    received.append(bytes, static_cast<std::size_t>(n));
  }
  int status = 0;
  waitpid(node, &status, 0);
  fs::remove_all(dir);
  EXPECT_EQ(received, "") << "the false node was sent " << received.size() << " bytes";
}

}  // namespace
}  // namespace dalwick::testing

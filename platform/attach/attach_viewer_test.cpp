// A viewer and a node served by another user in a shared attach folder (mode
// 1777, as /tmp): the viewer, root's too, says hello only to a door of a user
// it trusts, so a false node never sees the sysop's keys.
#include "platform/attach/attach_viewer.h"

#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/attach/attach_socket.h"
#include "tests/support/pty_pair.h"

namespace dalwick::platform::attach {
namespace {

namespace fs = std::filesystem;
using namespace std::literals;

struct ForeignNodeCase {
  const char* name;
  bool folderOwnedByTheServer;  // else root's, mode 1777
  bool serverNamedWithUser;     // the viewer's --user
  bool trusted;
};

class ForeignNode : public ::testing::TestWithParam<ForeignNodeCase> {};

// Serves `path` as `user`: answers one hello with a node's info, and reports
// on `report` whether a hello came ("H") or not ("-").
pid_t ServeAs(const passwd& user, const std::string& path, int report) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (setgid(user.pw_gid) != 0 || setuid(user.pw_uid) != 0) _exit(2);
  SocketResult listening = ListenAt(path);
  if (!listening.fd) _exit(3);
  (void)!write(report, "L", 1);  // listening
  pollfd p{listening.fd.get(), POLLIN, 0};
  if (poll(&p, 1, 10000) <= 0) _exit(4);
  const int viewer = accept(listening.fd.get(), nullptr, nullptr);
  pollfd v{viewer, POLLIN, 0};
  char hello[16];
  const bool greeted = poll(&v, 1, 2000) > 0 && recv(viewer, hello, sizeof hello, 0) > 0;
  (void)!write(report, greeted ? "H" : "-", 1);
  if (greeted) {
    const std::string info = EncodeFrame(
        FrameType::kInfo, EncodeInfo({.node = 1, .timeLeft = 10, .callerName = "A Caller"}));
    (void)!send(viewer, info.data(), info.size(), MSG_NOSIGNAL);
  }
  pollfd end{viewer, POLLIN, 0};
  poll(&end, 1, 2000);  // until the viewer has gone
  _exit(0);
}

TEST_P(ForeignNode, AViewerGreetsOnlyADoorOfAUserItTrusts) {
  const ForeignNodeCase& c = GetParam();
  if (geteuid() != 0) GTEST_SKIP() << "serving as another user needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
  const passwd server = *nobody;
  char pattern[] = "/tmp/dalwick-attach-shared-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  chmod(dir.c_str(), 01777);
  if (c.folderOwnedByTheServer) {
    ASSERT_EQ(chown(dir.c_str(), server.pw_uid, server.pw_gid), 0);
  }
  const std::string path = SocketPath(dir.string(), 1);

  testing::FdPair report = testing::OpenPipe();
  const pid_t child = ServeAs(server, path, report.second.get());
  report.second.Reset();
  char listening = 0;
  ASSERT_EQ(read(report.first.get(), &listening, 1), 1);
  ASSERT_EQ(listening, 'L');

  std::vector<uid_t> named;
  if (c.serverNamedWithUser) named.push_back(server.pw_uid);
  ViewerLink link =
      ViewerLink::Open({.path = path, .patience = 5s, .doors = DoorUsersFor(path, named)});
  char greeted = 0;
  ASSERT_EQ(read(report.first.get(), &greeted, 1), 1);
  const bool untrusted = link.Untrusted();
  const std::string error = link.Error();
  link = ViewerLink{};  // the viewer goes
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove_all(dir);

  EXPECT_EQ(greeted == 'H', c.trusted);
  EXPECT_EQ(untrusted, !c.trusted);
  if (!c.trusted) {
    EXPECT_EQ(error, path + " is served by nobody, who neither owns its folder (root " +
                         "does) nor is a user named with --user; not attaching");
  }
}

INSTANTIATE_TEST_SUITE_P(
    SharedFolder, ForeignNode,
    ::testing::Values(ForeignNodeCase{"RootsFolderNoUserNamed", false, false, false},
                      ForeignNodeCase{"RootsFolderTheUserNamed", false, true, true},
                      ForeignNodeCase{"TheServersOwnFolder", true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindUser, TakesANameOrANumberAndNothingElse) {
  EXPECT_EQ(FindUser("root"), std::optional<uid_t>(0));
  EXPECT_EQ(FindUser("4321"), std::optional<uid_t>(4321));
  EXPECT_EQ(FindUser("no-such-user-here"), std::nullopt);
  EXPECT_EQ(FindUser(""), std::nullopt);
}

}  // namespace
}  // namespace dalwick::platform::attach

// Attaching to a running node: the built door headless (no terminal, the
// caller on a socketpair) and `dalwick attach` on a real terminal (a private
// tmux server) showing its screen and sending the sysop's keys; detaching,
// a stopped or killed viewer, a second viewer, another user, the list of
// nodes and a socket left behind by a killed door.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "common/caller_flag.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Leaves a socket file behind the way a killed door does: bound, never removed.
void LeaveStaleSocket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

std::string AsanOptions() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "");
}

// A node folder with John Smith's DOOR.SYS (node 1, 60 minutes) and a flag
// for him; the door runs headless with the caller on a socketpair.
class AttachEndToEnd : public ::testing::Test {
 protected:
  AttachEndToEnd() {
    char pattern[] = "/tmp/dalwick-attach-XXXXXX";
    dir_ = mkdtemp(pattern);
    WriteFile(dir_ / "DOOR.SYS", LinuxBbsDoorSys());
    WriteFile(dir_ / "DALWICK.CFG",
              (dir_ / "DOOR.SYS").string() + "\r\nAttach BBS\r\nSam\r\nSysop\r\n");
    WriteFile(dir_ / "KEY.BIN", "key");
    WriteFile(dir_ / "DALWICK.DAT",
              common::FormatCallerFlag({std::string(79, '-'), "John Smith",
                                        "Flag Was Created On: 12-01-1993 At: 10:00:00.",
                                        (dir_ / "KEY.BIN").string(), "Your Key"}));
  }
  ~AttachEndToEnd() override {
    door_.reset();
    fs::remove_all(dir_);
  }

  fs::path Socket() const { return dir_ / "dalwick-node1.sock"; }

  // Starts the door with no terminal and waits until it serves its screen.
  void StartDoor() {
    sockets_ = OpenSocketPair();
    caller_ = sockets_.first.get();
    door_.emplace(
        std::vector<std::string>{BinDir() + "/dalwick", "DALWICK.CFG"},
        std::vector<std::string>{"DALWICK_LINE=fd:3", "PATH=/usr/bin:/bin", AsanOptions()}, dir_,
        std::vector<std::pair<int, int>>{{sockets_.second.get(), 3}});
    sockets_.second.Reset();
    Expect("Press (ENTER) to Continue");
  }

  // A viewer in tmux: `dalwick attach 1` in the node's folder. With `exec`,
  // the pane's process is the viewer itself; else a shell runs it and then
  // shows how it ended.
  std::unique_ptr<TmuxSession> StartViewer(bool exec = false) { return StartViewerWith(exec, {}); }
  std::unique_ptr<TmuxSession> StartViewerWith(bool exec,
                                               const std::map<std::string, std::string>& env) {
    TmuxSession::Options options;
    const std::string viewer = BinDir() + "/dalwick attach 1";
    if (exec) {
      options.command = {BinDir() + "/dalwick", "attach", "1"};
    } else {
      options.command = {"sh", "-c", viewer + "; echo EXITED:$?; sleep 60"};
    }
    options.env = {{"TERM", "xterm-256color"},
                   {"LANG", "C.UTF-8"},
                   {"ASAN_OPTIONS", AsanOptions().substr(13)}};
    options.env.insert(env.begin(), env.end());
    options.workDir = dir_.string();
    auto tmux = std::make_unique<TmuxSession>(options);
    EXPECT_TRUE(tmux->Started());
    return tmux;
  }

  // Runs `dalwick attach ARGS...` without a terminal; its exit status and what
  // it wrote to its standard output and error output.
  struct Run {
    int status = -1;
    std::string out;
  };
  Run Attach(std::vector<std::string> args, std::vector<std::string> prefix = {}) {
    FdPair out = OpenPipe();
    std::vector<std::string> argv = std::move(prefix);
    argv.push_back(BinDir() + "/dalwick");
    argv.push_back("attach");
    for (std::string& arg : args) argv.push_back(std::move(arg));
    Child child(argv, {"PATH=/usr/bin:/bin", AsanOptions()}, dir_,
                {{out.second.get(), 1}, {out.second.get(), 2}});
    out.second.Reset();
    Run run;
    run.out = ReadUntil(out.first.get(), "\x01never", seconds(10));
    run.status = child.Wait().value_or(-1);
    return run;
  }

  // Reads the caller's screen until `text`.
  void Expect(std::string_view text) {
    std::string got = std::move(early_);
    early_.clear();
    if (got.find(text) == std::string::npos) got += ReadUntil(caller_, text, seconds(15));
    ASSERT_NE(got.find(text), std::string::npos) << "waiting for \"" << text << "\", got:\n" << got;
    early_ = got.substr(got.find(text) + text.size());
  }
  void Type(std::string_view keys) { WriteAll(caller_, keys); }

  void WaitForSocket() {
    const auto end = std::chrono::steady_clock::now() + seconds(10);
    while (!fs::exists(Socket()) && std::chrono::steady_clock::now() < end) {
      ReadQuiet(caller_, milliseconds(10));
    }
    ASSERT_TRUE(fs::exists(Socket()));
  }

  fs::path dir_;
  FdPair sockets_;
  int caller_ = -1;
  std::string early_;
  std::optional<Child> door_;
};

TEST_F(AttachEndToEnd, ShowsTheScreenTakesTheSysopsKeysAndDetachesLeavingTheCallerAlone) {
  StartDoor();
  WaitForSocket();
  EXPECT_EQ(fs::status(Socket()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // How fast the screen comes is the attach benchmark's to measure.
  std::unique_ptr<TmuxSession> viewer = StartViewer();
  ASSERT_TRUE(viewer->WaitFor("Press (ENTER) to Continue", seconds(10))) << viewer->Capture();
  EXPECT_EQ(viewer->Row(24).rfind("1 (38400) John Smith", 0), 0u) << viewer->Row(24);

  // The sysop's Enter answers the door's prompt, as a key at the door's own keyboard would.
  viewer->SendKeys({"Enter"});
  Expect("<Y/n>: ");
  ASSERT_TRUE(viewer->WaitFor("<Y/n>:")) << viewer->Capture();

  viewer->SendBytes("\x1d");
  ASSERT_TRUE(viewer->WaitFor("EXITED:0")) << viewer->Capture();
  EXPECT_NE(viewer->Capture().find("Detached from node 1; the caller's session goes on."),
            std::string::npos)
      << viewer->Capture();

  // The caller goes on as if nobody had watched: detaching sent nothing.
  EXPECT_EQ(early_ + ReadQuiet(caller_, milliseconds(200)), "");
  Type("Y");
  Expect("To Proceed With Download: ");
  Type("Q");
  Expect("We Hope That You Enjoy Your Registered File Or Special Program!");
  EXPECT_EQ(door_->Wait(), 0);
  EXPECT_FALSE(fs::exists(Socket())) << "the socket stays after the door ended";
  EXPECT_NE(ReadFile(dir_ / "DOOR.SYS").find("John Smith"), std::string::npos);
}

// The time left in columns 71 to 73 of the status line's second row.
std::string TimeLeftShown(const TmuxSession& viewer) {
  return Columns(viewer.Row(25), 71, 3);
}

TEST_F(AttachEndToEnd, TheSysopsKeysFromAViewerReachTheDropFileChatAndShellOut) {
  StartDoor();
  WaitForSocket();
  std::unique_ptr<TmuxSession> viewer = StartViewerWith(false, {{"SHELL", "/bin/sh"}});
  ASSERT_TRUE(viewer->WaitFor("Press (ENTER) to Continue")) << viewer->Capture();
  const std::string before = TimeLeftShown(*viewer);
  ASSERT_TRUE(before == " 60" || before == " 59") << before;

  // Up three times: 15 minutes more, on the status line and in the drop file.
  viewer->SendKeys({"Up", "Up", "Up"});
  ASSERT_TRUE(viewer->WaitUntil([&] {
    const std::string shown = TimeLeftShown(*viewer);
    return shown == " 75" || shown == " 74";
  })) << viewer->Capture();

  // F10: a chat typed on both sides, seen on both; the sysop's Esc ends it.
  viewer->SendKeys({"F10"});
  Expect("Sysop CHAT active at ");
  ASSERT_TRUE(viewer->WaitFor("Sysop CHAT active at ")) << viewer->Capture();
  viewer->SendText("hello caller");
  Expect("hello caller");
  Type("hi sysop");
  ASSERT_TRUE(viewer->WaitFor("hello callerhi sysop")) << viewer->Capture();
  viewer->SendKeys({"Escape"});
  Expect("Sysop CHAT ended at ");
  Expect("Press (");
  Type("\r");
  ASSERT_TRUE(viewer->WaitFor("Press (ENTER) to Continue")) << viewer->Capture();

  // F5: the shell runs in the viewer's terminal, the caller told and waiting.
  viewer->SendKeys({"F5"});
  Expect("Sysop has exited to DOS ...");
  viewer->SendText("echo SHELL-$((6*7))");
  viewer->SendKeys({"Enter"});
  ASSERT_TRUE(viewer->WaitFor("SHELL-42")) << viewer->Capture();
  EXPECT_EQ(ReadQuiet(caller_, milliseconds(100)).find("SHELL"), std::string::npos);
  viewer->SendText("exit");
  viewer->SendKeys({"Enter"});
  Expect("I'm back. Thanks for waiting!");
  Expect("Press (");
  ASSERT_TRUE(viewer->WaitFor("I'm back. Thanks for waiting!")) << viewer->Capture();
  Type("\r");
  Expect("Press (");  // the screen restored, with the interrupted prompt

  Type("\r");
  Expect("<Y/n>: ");
  Type("n");
  EXPECT_EQ(door_->Wait(), 0);
  std::istringstream doorSys(ReadFile(dir_ / "DOOR.SYS"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(doorSys, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 19u);
  EXPECT_TRUE(lines[18] == "75" || lines[18] == "74") << lines[18];
}

TEST_F(AttachEndToEnd, AStoppedOrKilledViewerNeverHoldsTheDoorUp) {
  StartDoor();
  WaitForSocket();
  std::unique_ptr<TmuxSession> viewer = StartViewer(/*exec=*/true);
  ASSERT_TRUE(viewer->WaitFor("Press (ENTER) to Continue")) << viewer->Capture();
  const pid_t pid = std::stoi(viewer->Format("#{pane_pid}"));

  // Stopped: the door goes on with the caller and holds the screens back.
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  Type("\r");
  Expect("<Y/n>: ");
  Type("Y");
  Expect("To Proceed With Download: ");
  // Going on again, the viewer catches up with the screen as it is now.
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  ASSERT_TRUE(viewer->WaitFor("To Proceed With Download")) << viewer->Capture();

  // Killed: the door forgets it, goes on, and takes the next viewer.
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(viewer->WaitForExit().has_value());
  Type("4");  // not a protocol: the menu shows itself again
  Expect("To Proceed With Download: ");
  const Run list = Attach({});
  EXPECT_NE(list.out.find("   1  John Smith"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find(" -\n"), std::string::npos) << "the killed viewer still counts\n"
                                                      << list.out;
  Type("Q");
  Expect("We Hope That You Enjoy Your Registered File Or Special Program!");
  EXPECT_EQ(door_->Wait(), 0);
}

TEST_F(AttachEndToEnd, OneViewerAtATimeAndOnlyTheDoorsOwnUser) {
  StartDoor();
  WaitForSocket();
  std::unique_ptr<TmuxSession> viewer = StartViewer();
  ASSERT_TRUE(viewer->WaitFor("Press (ENTER) to Continue")) << viewer->Capture();

  const Run second = Attach({"1"});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.out.find("Node 1 already has a viewer attached; only one viewer at a time may "
                            "attach."),
            std::string::npos)
      << second.out;

  if (geteuid() != 0) GTEST_SKIP() << "running another user's viewer needs root (setpriv)";
  // nobody may reach neither the folder nor the socket (mode 0600); the door
  // checks the peer's user as well (see the platform tests).
  fs::permissions(dir_, fs::perms::all);
  const Run other = Attach({Socket().string()},
                           {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"});
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(other.status, 1) << other.out;
  EXPECT_NE(other.out.find("Permission denied"), std::string::npos) << other.out;
  // The first viewer still watches.
  Type("\r");
  Expect("<Y/n>: ");
  ASSERT_TRUE(viewer->WaitFor("<Y/n>:")) << viewer->Capture();
}

TEST_F(AttachEndToEnd, ListsTheRunningNodesAndReplacesASocketAKilledDoorLeft) {
  LeaveStaleSocket(Socket());
  LeaveStaleSocket(dir_ / "dalwick-node2.sock");
  const Run none = Attach({});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "No running nodes in " + dir_.string() + ".\n");

  StartDoor();
  const Run list = Attach({});
  EXPECT_EQ(list.status, 0);
  // 60 minutes, or 59 once a minute has gone by.
  EXPECT_TRUE(list.out ==
                  "Node  Caller                    Time left  Viewer\n"
                  "   1  John Smith                60 min     -\n" ||
              list.out ==
                  "Node  Caller                    Time left  Viewer\n"
                  "   1  John Smith                59 min     -\n")
      << list.out;
  Type("\r");
  Expect("<Y/n>: ");
  Type("n");
  EXPECT_EQ(door_->Wait(), 0);
  EXPECT_FALSE(fs::exists(Socket()));
  // A door that did not serve this node leaves its socket alone.
  EXPECT_TRUE(fs::exists(dir_ / "dalwick-node2.sock"));
}

}  // namespace
}  // namespace dalwick::testing

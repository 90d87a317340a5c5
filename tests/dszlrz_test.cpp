// The DSZ adapter on its own, with lrzsz on the caller's side: the DSZ command
// line it accepts, the files it refuses, its progress lines, a caller who
// hangs up, a receiver whose last answer never arrives or that keeps its own
// file, the file sent whatever its path leads to later, a receiver cancelled
// when no transfer can start, and the note for a caller with no receiver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/transfer_progress.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

std::string Adapter() {
  return BinDir() + "/dszlrz";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  return got.str();
}

// A program started with `line` as standard input and output (none: /dev/null),
// `extraEnv` added, and its standard error into `errors` (else /dev/null); in
// a process group of its own.
pid_t Start(const std::vector<std::string>& argv, int line, const fs::path& cwd,
            const std::vector<std::string>& extraEnv = {}, int errors = -1) {
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(line >= 0 ? line : devNull, 0);
    dup2(line >= 0 ? line : devNull, 1);
    dup2(errors >= 0 ? errors : devNull, 2);
    for (const std::string& e : extraEnv) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

// The exit status within `limit` (nullopt: still running, then killed), with
// the CPU time the program used in all.
struct Ended {
  std::optional<int> status;
  milliseconds cpu{0};
};
Ended WaitFor(pid_t pid, milliseconds limit = seconds(30)) {
  const auto end = Clock::now() + limit;
  for (;;) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      const auto cpu = seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
      return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
              std::chrono::duration_cast<milliseconds>(cpu)};
    }
    if (Clock::now() > end) {
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return {};
    }
    std::this_thread::sleep_for(milliseconds(5));
  }
}

int RunToEnd(const std::vector<std::string>& argv, int line, const fs::path& cwd) {
  return WaitFor(Start(argv, line, cwd)).status.value_or(-1);
}

// CPU time a running process has used so far, from /proc (in nanoseconds there).
milliseconds CpuOf(pid_t pid) {
  std::istringstream schedstat(ReadFile("/proc/" + std::to_string(pid) + "/schedstat"));
  long long ns = 0;
  schedstat >> ns;
  return std::chrono::duration_cast<milliseconds>(std::chrono::nanoseconds(ns));
}

// A pty in raw modes, as the door leaves the caller's line.
PtyPair RawPty() {
  PtyPair pty = OpenPty();
  termios modes{};
  tcgetattr(pty.slave.get(), &modes);
  cfmakeraw(&modes);
  tcsetattr(pty.slave.get(), TCSANOW, &modes);
  return pty;
}

// The caller's line of a case, a raw pty or a socket pair: the receiver's end
// and the adapter's (which the test closes once the adapter has it).
struct CallerLine {
  UniqueFd caller;
  UniqueFd adapter;
};
CallerLine OpenCallerLine(bool onPty) {
  if (onPty) {
    PtyPair pty = RawPty();
    return {std::move(pty.master), std::move(pty.slave)};
  }
  FdPair sockets = OpenSocketPair();
  return {std::move(sockets.first), std::move(sockets.second)};
}

class DszAdapter : public ::testing::Test {
 protected:
  DszAdapter() {
    char pattern[] = "/tmp/dalwick-dszlrz-XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_directory(dir_ / "caller");
  }
  ~DszAdapter() override { fs::remove_all(dir_); }

  std::string Key(std::size_t size) {
    std::mt19937 random(3);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    std::ofstream(dir_ / "KEY.BIN", std::ios::binary) << bytes;
    return bytes;
  }

  fs::path dir_;
};

TEST_F(DszAdapter, SendsAFileNamedLikeAnOptionAndSaysHowFarItGot) {
  const std::string name = "-rf";
  std::ofstream(dir_ / name, std::ios::binary) << std::string(4096, 'k');
  FdPair line = OpenSocketPair();
  FdPair progress = OpenPipe();
  const pid_t receiver = Start({"rz", "-q"}, line.first.get(), dir_ / "caller");
  const pid_t adapter =
      Start({Adapter(), "port", "1", "sz", (dir_ / name).string()}, line.second.get(), dir_,
            {"DSZLRZ_PROGRESS_FD=2"}, progress.second.get());
  progress.second.Reset();
  EXPECT_EQ(WaitFor(adapter).status, 0);
  EXPECT_EQ(WaitFor(receiver).status, 0);
  EXPECT_EQ(ReadFile(dir_ / "caller" / name), std::string(4096, 'k'));

  std::istringstream lines(ReadQuiet(progress.first.get(), milliseconds(200)));
  std::vector<platform::TransferProgress> said;
  for (std::string l; std::getline(lines, l);) {
    if (auto p = platform::ParseProgressLine(l)) said.push_back(*p);
  }
  ASSERT_GE(said.size(), 2u);
  EXPECT_EQ(said.front().sent, 0u);
  EXPECT_EQ(said.back().sent, 4096u);
  EXPECT_EQ(said.back().total, 4096u);
  EXPECT_EQ(said.back().protocol, "zmodem");
  EXPECT_EQ(said.back().file, (dir_ / name).string());
}

TEST_F(DszAdapter, RefusesAnythingButTheDszCommandLine) {
  const std::vector<std::string> cases[] = {
      {"port", "1", "rm", "x"}, {"port", "1", "sz"},           {"port", "x", "sz", "a"},
      {"1", "port", "sz", "a"}, {"port", "1", "sz", "a", "b"}, {"port", "1", "sz", ""},
  };
  for (const auto& args : cases) {
    std::vector<std::string> argv = {Adapter()};
    argv.insert(argv.end(), args.begin(), args.end());
    SCOPED_TRACE(args.size() > 2 ? args[2] : "short");
    EXPECT_EQ(RunToEnd(argv, -1, dir_), 2);
  }
}

// A FIFO (no writer: opening it plainly would wait for ever), an endless
// device, a folder and a missing file are never handed to the sender.
TEST_F(DszAdapter, SendsOnlyARegularFile) {
  ASSERT_EQ(mkfifo((dir_ / "KEY.FIFO").c_str(), 0644), 0);
  fs::create_directory(dir_ / "KEY.DIR");
  for (const std::string& path : {(dir_ / "KEY.FIFO").string(), std::string("/dev/zero"),
                                  (dir_ / "KEY.DIR").string(), (dir_ / "MISSING").string()}) {
    SCOPED_TRACE(path);
    FdPair line = OpenSocketPair();
    EXPECT_EQ(RunToEnd({Adapter(), "port", "1", "sz", path}, line.second.get(), dir_), 3);
  }
}

TEST_F(DszAdapter, PassesAFailedTransferOn) {
  // No receiver and a line that ends at once: the transfer fails.
  FdPair line = OpenSocketPair();
  line.first.Reset();
  Key(100);
  EXPECT_NE(RunToEnd({Adapter(), "PORT", "1", "SZ", (dir_ / "KEY.BIN").string()}, line.second.get(),
                     dir_),
            0);
}

TEST_F(DszAdapter, AnswersHelpAndVersionAsTheFirstWordOnly) {
  const auto output = [](const std::string& args) {
    FILE* p = popen((Adapter() + " " + args + " 2>/dev/null").c_str(), "r");
    std::string text;
    char buffer[256];
    while (p != nullptr && std::fgets(buffer, sizeof buffer, p) != nullptr) text += buffer;
    if (p != nullptr) pclose(p);
    return text;
  };
  EXPECT_EQ(output("--version").rfind(std::string("dszlrz (Dalwick) ") + DALWICK_VERSION + "\n", 0),
            0u);
  EXPECT_EQ(output("--help").rfind("Usage: dszlrz port N sx|sb|sz PATH", 0), 0u);
  EXPECT_EQ(RunToEnd({Adapter(), "port", "1", "sz", "--help"}, -1, dir_), 3);
}

// The caller hangs up while the sender is still alive: the adapter ends it
// and sleeps meanwhile, on a terminal line and on a socket.
TEST_F(DszAdapter, ACallerWhoHangsUpEndsTheSenderWithoutSpinning) {
  Key(1 << 20);
  for (bool onPty : {true, false}) {
    SCOPED_TRACE(onPty ? "pty" : "socket");
    CallerLine ends = OpenCallerLine(onPty);
    const int caller = ends.caller.get(), line = ends.adapter.get();
    FdPair progress = OpenPipe();
    const pid_t adapter =
        Start({Adapter(), "port", "1", "sz", (dir_ / "KEY.BIN").string()}, line, dir_,
              // The sanitizer's leak check at the end is not the adapter's.
              {"DSZLRZ_PROGRESS_FD=2", "ASAN_OPTIONS=detect_leaks=0"}, progress.second.get());
    ends.adapter.Reset();
    progress.second.Reset();
    // sz's first header: the sender runs and waits for the receiver; the
    // first progress line: the adapter has begun watching.
    ASSERT_NE(ReadUntil(caller, "B00", seconds(15)).find("B00"), std::string::npos);
    ASSERT_NE(ReadUntil(progress.first.get(), "\n", seconds(15)).find("progress zmodem 0 "),
              std::string::npos);
    const milliseconds before = CpuOf(adapter);
    ends.caller.Reset();
    const Ended ended = WaitFor(adapter, seconds(15));
    EXPECT_EQ(ended.status, 4);
    // Below 1% of a core over the (at most) 3 s after the hang-up.
    EXPECT_LT(ended.cpu - before, milliseconds(30));
    EXPECT_EQ(kill(-adapter, 0), -1) << "a process of the adapter's group is left";
  }
}

// A receiver whose last answer is lost (a receiver on a pty that flushes its
// terminal as it exits throws its own last ACK away, as a terminal program
// that runs lrzsz on a pty of its own does on a socket or telnet line): the
// sender would wait a minute for it; the adapter ends the transfer as
// delivered, since the receiver had acknowledged the whole file.
TEST_F(DszAdapter, AReceiverWhoseLastAnswerIsLostStillEndsTheTransfer) {
  const std::string key = Key(4 * 1024);
  for (bool onPty : {true, false}) {
    for (const char* sender : {"sx", "sb"}) {
      SCOPED_TRACE(std::string(sender) + (onPty ? " on a pty" : " on a socket"));
      fs::remove(dir_ / "caller" / "KEY.BIN");
      CallerLine ends = OpenCallerLine(onPty);
      const int caller = ends.caller.get(), line = ends.adapter.get();
      const pid_t adapter =
          Start({Adapter(), "port", "1", sender, (dir_ / "KEY.BIN").string()}, line, dir_);
      ends.adapter.Reset();
      FdPair relay = OpenSocketPair();
      const std::vector<std::string> receive = std::string(sender) == "sx"
                                                   ? std::vector<std::string>{"rx", "-q", "KEY.BIN"}
                                                   : std::vector<std::string>{"rb", "-q"};
      const pid_t receiver = Start(receive, relay.second.get(), dir_ / "caller");
      relay.second.Reset();
      // The caller's side: what the receiver writes goes on to the line unless
      // the receiver ends right after writing it.
      char buffer[65536];
      for (bool open = true; open;) {
        pollfd fds[2] = {{relay.first.get(), POLLIN, 0}, {caller, POLLIN, 0}};
        if (poll(fds, 2, 1000) <= 0) continue;
        if (fds[1].revents & POLLIN) {
          const ssize_t n = read(caller, buffer, sizeof buffer);
          if (n > 0) WriteAll(relay.first.get(), std::string_view(buffer, n));
        }
        if (fds[0].revents != 0) {
          const ssize_t n = read(relay.first.get(), buffer, sizeof buffer);
          if (n <= 0) break;
          pollfd end = {relay.first.get(), POLLIN, 0};
          if (poll(&end, 1, 30) == 1 && recv(relay.first.get(), buffer + n, 1, MSG_PEEK) == 0) {
            open = false;  // the receiver's last words: lost
          } else {
            WriteAll(caller, std::string_view(buffer, n));
          }
        }
      }
      EXPECT_EQ(WaitFor(receiver).status, 0);
      // Well before the minute the sender would wait for the lost answer.
      EXPECT_EQ(WaitFor(adapter, seconds(20)).status, 0);
      EXPECT_EQ(ReadFile(dir_ / "caller" / "KEY.BIN"), key);
    }
  }
}

// A receiver that already has the file and keeps it (rz's default and -p,
// rb's default) did not take it: no delivery, whatever the sender's status.
TEST_F(DszAdapter, AFileTheReceiverDidNotTakeIsNoDelivery) {
  struct Case {
    const char* sender;
    std::vector<std::string> receiver;
    bool delivered;
  };
  const Case cases[] = {
      {"sz", {"rz", "-q"}, false},      {"sz", {"rz", "-q", "-p"}, false},
      {"sz", {"rz", "-q", "-y"}, true}, {"sb", {"rb", "-q"}, false},
      {"sb", {"rb", "-q", "-y"}, true},
  };
  const std::string key = Key(5000);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sender) + " to " + c.receiver.back());
    std::ofstream(dir_ / "caller" / "KEY.BIN", std::ios::binary) << "the caller's own";
    FdPair line = OpenSocketPair();
    const pid_t receiver = Start(c.receiver, line.first.get(), dir_ / "caller");
    const pid_t adapter = Start({Adapter(), "port", "1", c.sender, (dir_ / "KEY.BIN").string()},
                                line.second.get(), dir_);
    line = {};
    const std::optional<int> status = WaitFor(adapter).status;
    WaitFor(receiver);
    ASSERT_TRUE(status.has_value());
    if (c.delivered) {
      EXPECT_EQ(*status, 0);
      EXPECT_EQ(ReadFile(dir_ / "caller" / "KEY.BIN"), key);
    } else {
      EXPECT_NE(*status, 0);
      EXPECT_EQ(ReadFile(dir_ / "caller" / "KEY.BIN"), "the caller's own");
    }
  }
}

// The file is opened once, before the sender starts: a secret put at the path
// afterwards (a link to it), or already named by the path when the door hands
// over the file it checked, is never what the caller receives.
TEST_F(DszAdapter, SendsTheFileItCheckedWhateverThePathLeadsToLater) {
  const std::string key = Key(3000);
  std::ofstream(dir_ / "SECRET", std::ios::binary) << "root:secret:19000:0:99999:7:::\n";
  chmod((dir_ / "SECRET").c_str(), 0600);
  for (bool handed : {false, true}) {
    SCOPED_TRACE(handed ? "the door's descriptor" : "opened by the adapter");
    fs::remove(dir_ / "caller" / "KEY.BIN");
    fs::remove(dir_ / "KEY.BIN");
    std::ofstream(dir_ / "KEY.BIN", std::ios::binary) << key;
    // Without close-on-exec: the adapter inherits it.
    UniqueFd file(open((dir_ / "KEY.BIN").c_str(), O_RDONLY));
    if (handed) {
      fs::remove(dir_ / "KEY.BIN");
      fs::create_symlink(dir_ / "SECRET", dir_ / "KEY.BIN");
    }
    // The adapter's private folder among the test's own files.
    std::vector<std::string> env = {"TMPDIR=" + dir_.string()};
    if (handed) env.push_back("DSZLRZ_FILE_FD=" + std::to_string(file.get()));
    FdPair line = OpenSocketPair();
    const pid_t adapter = Start({Adapter(), "port", "1", "sz", (dir_ / "KEY.BIN").string()},
                                line.second.get(), dir_, env);
    line.second.Reset();
    file.Reset();
    // sz's first header: the sender runs, the receiver has not started.
    ASSERT_NE(ReadUntil(line.first.get(), "B00", seconds(15)).find("B00"), std::string::npos);
    if (!handed) {
      fs::remove(dir_ / "KEY.BIN");
      fs::create_symlink(dir_ / "SECRET", dir_ / "KEY.BIN");
    }
    const pid_t receiver = Start({"rz", "-q"}, line.first.get(), dir_ / "caller");
    EXPECT_EQ(WaitFor(adapter).status, 0);
    EXPECT_EQ(WaitFor(receiver).status, 0);
    EXPECT_EQ(ReadFile(dir_ / "caller" / "KEY.BIN"), key);
    // Nothing left of the adapter's private folder.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      EXPECT_NE(entry.path().filename().string().rfind("dszlrz.", 0), 0u)
          << entry.path() << " is left";
    }
  }
}

// An adapter killed outright (SIGKILL: no cleanup of its own) leaves its
// private folder and the link in it; the next adapter sweeps it, and an empty
// one left long ago, but not the folder of an adapter still sending, nor one
// just made (an adapter locks its folder a moment after making it), nor one
// holding what no adapter puts there.
TEST_F(DszAdapter, TheNextAdapterSweepsTheFoldersKilledOnesLeft) {
  const std::string key = Key(3000);
  const std::vector<std::string> env = {"TMPDIR=" + dir_.string()};
  const auto folders = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("dszlrz.", 0) == 0) names.insert(name);
    }
    return names;
  };
  // On a socket, with its folder made: sz has written its first header.
  const auto startSending = [&](FdPair& line) {
    const pid_t adapter = Start({Adapter(), "port", "1", "sz", (dir_ / "KEY.BIN").string()},
                                line.second.get(), dir_, env);
    line.second.Reset();
    EXPECT_NE(ReadUntil(line.first.get(), "B00", seconds(15)).find("B00"), std::string::npos);
    return adapter;
  };
  FdPair sendingLine = OpenSocketPair();
  const pid_t sending = startSending(sendingLine);
  const std::set<std::string> sendingFolder = folders();
  ASSERT_EQ(sendingFolder.size(), 1u);

  FdPair killedLine = OpenSocketPair();
  const pid_t killed = startSending(killedLine);
  const std::set<std::string> both = folders();
  ASSERT_EQ(both.size(), 2u);
  kill(-killed, SIGKILL);
  EXPECT_EQ(WaitFor(killed).status, 128 + SIGKILL);
  ASSERT_EQ(folders(), both) << "SIGKILL leaves the folder";

  fs::create_directory(dir_ / "dszlrz.FRESH1");
  fs::create_directory(dir_ / "dszlrz.OLDONE");
  fs::create_directory(dir_ / "dszlrz.NOTES1");
  std::ofstream(dir_ / "dszlrz.NOTES1" / "notes.txt") << "kept\n";
  const time_t old = time(nullptr) - 10 * 60;
  const struct utimbuf times { old, old };
  for (const char* name : {"dszlrz.OLDONE", "dszlrz.NOTES1"}) {
    ASSERT_EQ(utime((dir_ / name).c_str(), &times), 0);
  }

  // The next adapter, through a whole transfer.
  FdPair line = OpenSocketPair();
  const pid_t adapter = Start({Adapter(), "port", "1", "sz", (dir_ / "KEY.BIN").string()},
                              line.second.get(), dir_, env);
  line.second.Reset();
  const pid_t receiver = Start({"rz", "-q"}, line.first.get(), dir_ / "caller");
  EXPECT_EQ(WaitFor(adapter).status, 0);
  EXPECT_EQ(WaitFor(receiver).status, 0);
  EXPECT_EQ(ReadFile(dir_ / "caller" / "KEY.BIN"), key);

  std::set<std::string> kept = sendingFolder;
  kept.insert({"dszlrz.FRESH1", "dszlrz.NOTES1"});
  EXPECT_EQ(folders(), kept);
  sendingLine.first.Reset();
  EXPECT_EQ(WaitFor(sending).status, 4) << "the caller hung up";
}

// When no transfer starts (no sender on the PATH, a file that cannot be
// sent), a receiver that waits on the caller's line is told to give up, as
// lrzsz would tell it, instead of retrying into whatever reads the line next.
TEST_F(DszAdapter, ATransferThatCannotStartCancelsTheWaitingReceiver) {
  Key(3000);
  ASSERT_EQ(mkfifo((dir_ / "KEY.FIFO").c_str(), 0644), 0);
  struct Case {
    const char* name;
    std::string path;
    std::vector<std::string> env;
    int status;
  };
  const Case cases[] = {
      {"lrzsz not on the PATH", (dir_ / "KEY.BIN").string(), {"PATH=/nonexistent"}, 127},
      {"a FIFO", (dir_ / "KEY.FIFO").string(), {}, 3},
      {"a missing file", (dir_ / "GONE.BIN").string(), {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FdPair line = OpenSocketPair();
    const pid_t receiver = Start({"rz"}, line.first.get(), dir_ / "caller");
    // rz's first header: it waits for a sender.
    ASSERT_NE(ReadUntil(line.second.get(), "B01", seconds(15)).find("B01"), std::string::npos);
    const pid_t adapter =
        Start({Adapter(), "port", "1", "sz", c.path}, line.second.get(), dir_, c.env);
    EXPECT_EQ(WaitFor(adapter).status, c.status);
    // The line stays open, as the door keeps it: rz ends by the cancel, a
    // minute and more before its own retries would run out.
    const Ended ended = WaitFor(receiver, seconds(20));
    ASSERT_TRUE(ended.status.has_value()) << "rz still waits";
    EXPECT_NE(*ended.status, 0);
  }
}

// A caller whose terminal has not started its download (a plain telnet
// client) is told how to start it, or how to cancel, once nothing has moved.
TEST_F(DszAdapter, TellsTheCallerHowToStartWhenNothingMoves) {
  Key(3000);
  FdPair line = OpenSocketPair();
  const pid_t adapter = Start({Adapter(), "port", "1", "sz", (dir_ / "KEY.BIN").string()},
                              line.second.get(), dir_, {"DSZLRZ_WAIT_NOTE=\r\nStart it now.\r\n"});
  line.second.Reset();
  const std::string said = ReadUntil(line.first.get(), "Start it now.", seconds(30));
  EXPECT_NE(said.find("B00"), std::string::npos);
  EXPECT_NE(said.find("\r\nStart it now.\r\n"), std::string::npos);
  line.first.Reset();
  EXPECT_EQ(WaitFor(adapter).status, 4);
}

}  // namespace
}  // namespace dalwick::testing

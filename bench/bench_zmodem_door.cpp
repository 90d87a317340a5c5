// Zmodem throughput of a 20 MB file through the built door (the BBS's side
// harness, dalwick, the dszlrz adapter, sz, a pty, rz) against sz straight
// into rz on the same kind of line, in one run. On the caller's side rz talks
// to the pty master through a socket relay in both cases: lrzsz changes and
// flushes the modes of the terminal it runs on, and on a pty master those are
// the door's own line settings. Each received file is checked byte for byte;
// the rounds alternate and the medians are compared.
//
//   bench_zmodem_door [megabytes=20] [rounds=3]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_zmodem_door: %s\n", why.c_str());
  std::exit(1);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) Fail("write to the line failed");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

struct Pty {
  int master = -1;
  std::string slavePath;
  int slave = -1;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) Fail("no pty");
    slavePath = ptsname(master);
  }
  // Raw, as the door sets its line (and as a serial port a BBS hands over is).
  void MakeRaw() {
    slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios modes{};
    tcgetattr(slave, &modes);
    cfmakeraw(&modes);
    tcsetattr(slave, TCSANOW, &modes);
  }
  ~Pty() {
    close(master);
    if (slave >= 0) close(slave);
  }
};

// Starts argv in `cwd`, in a session of its own, with `stdio` (or /dev/null)
// as standard input and output and /dev/null as standard error.
pid_t Spawn(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& cwd,
            const std::string& stdioPath = "", int stdioFd = -1) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdioFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, stdioFd, 0);
    posix_spawn_file_actions_adddup2(&actions, stdioFd, 1);
  } else {
    const std::string& path = stdioPath.empty() ? std::string("/dev/null") : stdioPath;
    posix_spawn_file_actions_addopen(&actions, 0, path.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
  }
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  args.push_back(nullptr);
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawnp(&pid, args[0], &actions, &attr, args.data(), envp.data()) != 0) {
    Fail("cannot start " + argv[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The caller's screen: reads the line until a text comes, keeping the rest.
struct CallerScreen {
  int fd;
  std::string pending;
  void Expect(std::string_view text) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    char buffer[65536];
    while (pending.find(text) == std::string::npos) {
      if (Clock::now() > end) {
        Fail("the door never showed \"" + std::string(text) + "\"; the line had: " +
             pending.substr(pending.size() > 400 ? pending.size() - 400 : 0));
      }
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) Fail("the line closed");
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    pending.erase(0, pending.find(text) + text.size());
  }
};

// rz in `folder`, relayed to the line; returns when rz has closed its end.
// With a `sender` beside it, the clock stops when the sender ends (rz then has
// the whole file) and rz is not waited for further: when sz flushes away its
// closing "OO" on the pty, rz would wait its time-outs out for nothing.
int ReceiveRelayed(CallerScreen& screen, const fs::path& folder, pid_t sender = -1,
                   Clock::time_point* senderEnd = nullptr) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) Fail("no socketpair");
  const pid_t rz = Spawn({"rz", "-q"}, {"PATH=/usr/bin:/bin"}, folder, "", pair[1]);
  close(pair[1]);
  std::vector<char> buffer(1 << 16);
  int senderStatus = -1;
  for (;;) {
    if (sender > 0 && senderStatus < 0) {
      int status = 0;
      if (waitpid(sender, &status, WNOHANG) == sender) {
        *senderEnd = Clock::now();
        senderStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        kill(rz, SIGKILL);
      }
    }
    pollfd p[2] = {{pair[0], POLLIN, 0}, {screen.fd, POLLIN, 0}};
    if (poll(p, 2, sender > 0 ? 5 : 1000) <= 0) continue;
    if (p[0].revents != 0) {
      const ssize_t n = read(pair[0], buffer.data(), buffer.size());
      if (n <= 0) break;
      WriteAll(screen.fd, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    if (p[1].revents != 0) {
      const ssize_t n = read(screen.fd, buffer.data(), buffer.size());
      if (n <= 0) break;
      if (send(pair[0], buffer.data(), static_cast<std::size_t>(n), MSG_NOSIGNAL) != n) {
        screen.pending.append(buffer.data(), static_cast<std::size_t>(n));
      }
    }
  }
  close(pair[0]);
  if (sender > 0 && senderStatus < 0) {
    senderStatus = Wait(sender);
    *senderEnd = Clock::now();
  }
  const int rzStatus = Wait(rz);
  return sender > 0 ? senderStatus : rzStatus;
}

double ThroughTheDoor(const fs::path& bin, const fs::path& node, const fs::path& folder) {
  Pty line;
  const pid_t door = Spawn({(bin / "dalwick").string(), "DALWICK.CFG"},
                           {"PATH=/usr/bin:/bin", "DALWICK_LINE=" + line.slavePath}, node);
  CallerScreen screen{line.master, {}};
  screen.Expect("Press (ENTER) to Continue");
  WriteAll(line.master, "\r");
  screen.Expect("<Y/n>: ");
  WriteAll(line.master, "Y");
  screen.Expect("To Proceed With Download: ");
  WriteAll(line.master, "3");
  screen.Expect("Press (ENTER) to Continue");
  const auto start = Clock::now();
  WriteAll(line.master, "\r");
  if (ReceiveRelayed(screen, folder) != 0) Fail("rz through the door failed");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  screen.Expect("To Proceed With Download: ");
  WriteAll(line.master, "Q");
  screen.Expect("We Hope That You Enjoy");
  if (Wait(door) != 0) Fail("the door did not end with exit code 0");
  return seconds;
}

double StraightThrough(const fs::path& flagged, const fs::path& folder) {
  Pty line;
  line.MakeRaw();
  const auto start = Clock::now();
  const pid_t sz = Spawn({"sz", "-q", "--", flagged.string()}, {"PATH=/usr/bin:/bin"},
                         flagged.parent_path(), line.slavePath);
  CallerScreen screen{line.master, {}};
  Clock::time_point end;
  // sz's own status can suffer from the lost "OO" too; the byte-for-byte
  // check of the received file decides.
  ReceiveRelayed(screen, folder, sz, &end);
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int megabytes = argc > 1 ? std::atoi(argv[1]) : 20;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  char pattern[] = "/tmp/dalwick-bench-zmodem-XXXXXX";
  const fs::path node = mkdtemp(pattern);
  const fs::path flagged = node / "KEY.BIN";
  std::string data(static_cast<std::size_t>(megabytes) << 20, '\0');
  std::mt19937_64 random(1);
  for (std::size_t i = 0; i + 8 <= data.size(); i += 8) {
    const std::uint64_t r = random();
    std::memcpy(&data[i], &r, 8);
  }
  WriteFile(flagged, data);
  std::string doorSys;
  for (const char* line :
       {"COM1:", "38400", "8", "1",  "38400", "Y", "N",        "N",    "N",  "John Smith",
        "Town",  "1",     "2", "pw", "100",   "5", "12/20/93", "3600", "60", "NG"}) {
    doorSys += std::string(line) + "\n";
  }
  WriteFile(node / "DOOR.SYS", doorSys);
  WriteFile(node / "DALWICK.CFG",
            (node / "DOOR.SYS").string() + "\r\nBench BBS\r\nSam\r\nSysop\r\n");
  std::string flags(79, '-');
  flags.append("\r\nJohn Smith\r\nc\r\n").append(flagged.string()).append("\r\nYour File\r\n");
  WriteFile(node / "DALWICK.DAT", flags);

  std::vector<double> door, straight;
  for (int i = 0; i < rounds; ++i) {
    for (bool throughDoor : {true, false}) {
      const fs::path folder = node / (throughDoor ? "door" : "straight");
      fs::remove_all(folder);
      fs::create_directory(folder);
      const double s =
          throughDoor ? ThroughTheDoor(bin, node, folder) : StraightThrough(flagged, folder);
      if (ReadFile(folder / "KEY.BIN") != data) Fail("the received file differs");
      (throughDoor ? door : straight).push_back(s);
      std::printf("round %d: %-14s %7.3f s (%6.2f MiB/s)\n", i + 1,
                  throughDoor ? "through door" : "sz into rz", s, megabytes / s);
    }
  }
  fs::remove_all(node);
  const double d = Median(door), s = Median(straight);
  std::printf("Zmodem, %d MiB on a pty, median of %d: door %.3f s, sz into rz %.3f s\n", megabytes,
              rounds, d, s);
  std::printf("throughput ratio door / straight: %.3f (goal: at least 0.95)\n", s / d);
  return s / d >= 0.95 ? 0 : 1;
}

// The door benchmarks' shared harness: node folders, ptys, child programs, reading the line.
#include "tests/harness/harness.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string_view>
#include <thread>

#include "tests/harness/loopback_listener.h"

namespace dalwick::harness {

namespace {

// Gives a benchmark what it needs to stand in for the BBS and the caller: a folder with the drop
// files, a pty or TCP pair as the line, a child started on it, timed reads of the line, and
// figures from /proc. Setup errors go through Fail, which ends the whole program, while the timed
// calls report a missed limit in their return value. The name Fail prints is held here and reads
// "bench" until SetProgramName changes it.
std::string& ProgramName() {
  static std::string name = "bench";
  return name;
}

}  // namespace

void SetProgramName(std::string name) {
  ProgramName() = std::move(name);
}

void Fail(const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), what.c_str());
  // std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
  std::exit(1);
}

fs::path BinDir() {
  if (const char* dir = std::getenv("DALWICK_BIN_DIR")) return dir;
  return fs::read_symlink("/proc/self/exe").parent_path();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // One check covers the open as well, because a stream that failed to open ignores the write and
  // stays failed.
  if (!out) Fail("cannot write " + path.string());
}

TempDir::TempDir() {
  // In lower case, as a BBS's folders mostly are (mkdtemp mixes the cases):
  // the door finds the path DALWICK.CFG gives it in capitals without reading
  // /tmp, as it would on a sysop's system.
  std::random_device seed;
  std::mt19937 random(seed());
  constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int tries = 0; tries < 100; ++tries) {
    std::string name = "/tmp/dalwick-bench-";
    for (int i = 0; i < 8; ++i) name += kLetters[random() % kLetters.size()];
    // mkdir itself decides whether the name is free, so two benchmarks cannot get the same folder.
    // Only EEXIST is worth another name; any other error would come back each time.
    if (mkdir(name.c_str(), 0700) == 0) {
      path = name;
      return;
    }
    if (errno != EEXIST) break;
  }
  Fail("cannot make a folder in /tmp");
}

TempDir::~TempDir() {
  std::error_code error;
  fs::remove_all(path, error);
}

Pty::Pty() {
  // O_NOCTTY keeps the pty from becoming the benchmark's controlling terminal. O_CLOEXEC keeps it
  // out of child programs, which get only the descriptors Spawn is told to pass.
  master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) Fail("pty");
  slavePath = ptsname(master);
  // While this end is open, reads on the master do not fail when the door closes its own.
  slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0) Fail("open " + slavePath);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(master, TIOCSWINSZ, &size);
}

Pty::~Pty() {
  close(slave);
  close(master);
}

TcpPair::TcpPair() {
  LoopbackListener listener;
  if (listener.port() == 0) Fail("no TCP listener on the loopback");
  // Connecting before accepting works in one thread, since the kernel completes the handshake into
  // the listen queue. The listener closes when the constructor returns; the accepted connection
  // does not depend on it.
  caller = listener.Connect().Release();
  if (caller < 0) Fail("no TCP connection on the loopback");
  accepted = listener.Accept().Release();
  if (accepted < 0) Fail("accept");
}

TcpPair::~TcpPair() {
  if (accepted >= 0) close(accepted);
  if (caller >= 0) close(caller);
}

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& cwd, const std::vector<std::pair<int, int>>& fds) {
  std::vector<char*> args, envp;
  // The pointers reach into the strings of `argv` and `env`, which outlive the call; a null
  // pointer must end each array.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  // posix_spawn, not fork: the many-nodes benchmark starts programs from many
  // threads at once, and a forked child of a threaded process may find a lock
  // taken forever before it reaches exec.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  // The descriptors move out of the way first, so none is lost to another's place.
  constexpr int kParked = 100;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // The child runs these actions in the order they are added. With {{5, 3}, {3, 0}}, copying 5
    // straight to 3 would destroy the second source; instead 5 goes to 100 and 3 to 101, then 100
    // to 3 and 101 to 0. Target numbers must stay below 100, or the closing loop would take them
    // away.
    posix_spawn_file_actions_adddup2(&actions, fds[i].first, kParked + static_cast<int>(i));
  }
  // Comes after the parking, so a source on 0, 1 or 2 is already copied, and before the final
  // places, so a passed descriptor replaces /dev/null.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_adddup2(&actions, 0, 1);
  posix_spawn_file_actions_adddup2(&actions, 0, 2);
  for (std::size_t i = 0; i < fds.size(); ++i) {
    posix_spawn_file_actions_adddup2(&actions, kParked + static_cast<int>(i), fds[i].second);
  }
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // dup2 clears close-on-exec, which lets the targets survive exec but would leave the parked
    // copies open in the program too.
    posix_spawn_file_actions_addclose(&actions, kParked + static_cast<int>(i));
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  const int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) Fail("cannot start " + argv[0]);
  return pid;
}

std::optional<int> WaitExit(pid_t pid, milliseconds limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // A death by signal is told as a shell tells it: SIGSEGV, 11, gives 139.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      // Reaps the killed child, so no zombie stays and its CPU time is counted among the
      // waited-for children.
      waitpid(pid, nullptr, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(milliseconds(2));
  }
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    // An interrupted write wrote nothing and is tried again; a short one goes on from where it
    // stopped.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) Fail("write to the line");
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

std::size_t Drain(int fd, milliseconds length) {
  std::size_t total = 0;
  const auto end = Clock::now() + length;
  char buffer[4096];
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    pollfd p{fd, POLLIN, 0};
    // The cast rounds down, so with 0.4 ms left poll would get 0 and the loop would spin; one more
    // makes it wait 1 ms.
    const auto left = std::chrono::duration_cast<milliseconds>(end - now).count() + 1;
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

bool ReadUntil(int fd, std::string_view text, milliseconds limit, int other,
               std::size_t* otherBytes) {
  std::string seen;
  const auto end = Clock::now() + limit;
  char buffer[4096];
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p[2] = {{fd, POLLIN, 0}, {other, POLLIN, 0}};
    // With no `other` only the first entry is polled. A timeout or an interrupted poll goes back
    // to the top, where the time left is worked out again.
    if (poll(p, other >= 0 ? 2 : 1, static_cast<int>(left)) <= 0) continue;
    if (p[0].revents & POLLIN) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(got));
    }
    if (other >= 0 && (p[1].revents & POLLIN)) {
      const ssize_t got = read(other, buffer, sizeof buffer);
      // Adds to the caller's count without resetting it, so one counter can run over several
      // calls.
      if (got > 0 && otherBytes != nullptr) *otherBytes += static_cast<std::size_t>(got);
    }
  }
  return true;
}

void AwaitDoorEnd(pid_t door, int fd) {
  // Reads while WaitExit waits, so the door cannot block on a full line with its last output
  // unread.
  std::thread drainer([&] { Drain(fd, milliseconds(3000)); });
  const std::optional<int> status = WaitExit(door, milliseconds(15000));
  drainer.join();
  // An empty optional also compares unequal to 0, so a door killed at the limit fails here too.
  if (status != 0) Fail("the door did not end with exit code 0");
}

std::vector<std::string> LinuxBbsDoorSysLines() {
  // The fields have no names, only their line number, so a line added or dropped shifts all that
  // follow. 3600 seconds and 060 minutes state the same hour and must change together.
  return {"COM1:",    "38400",      "8",           "1",        "38400",    "Y",      "N",   "N",
          "N",        "John Smith", "Springfield", "555-1234", "555-5678", "SECRET", "100", "5",
          "12/20/93", "3600",       "060",         "NG",       "24",       "N",      "1",   "1",
          "12/31/99", "7",          "Z",           "0",        "0",        "0",      "1000"};
}

std::string LinuxBbsDoorSys() {
  std::string doorSys;
  for (const std::string& line : LinuxBbsDoorSysLines()) doorSys += line + "\n";
  return doorSys;
}

void WriteNode(const fs::path& dir) {
  WriteFile(dir / "DOOR.SYS", LinuxBbsDoorSys());
  WriteFile(dir / "DALWICK.CFG", (dir / "DOOR.SYS").string() + "\r\nBench BBS\r\nSam\r\nSysop\r\n");
}

void WriteOneFlag(const fs::path& dir, std::string_view filePath, std::string_view description) {
  // The second line must be the user name in LinuxBbsDoorSysLines for the flag to be that
  // caller's.
  WriteFile(dir / "DALWICK.DAT", std::string(79, '-') + "\r\nJohn Smith\r\n" +
                                     "Flag Was Created On: 12-01-1993 At: 10:00:00.\r\n" +
                                     std::string(filePath) + "\r\n" + std::string(description) +
                                     "\r\n");
}

namespace {

long long StatusField(const fs::path& status, std::string_view name) {
  std::ifstream in(status);
  std::string line;
  while (std::getline(in, line)) {
    // The match must be at the line's start, or "voluntary_ctxt_switches" would also be found
    // inside "nonvoluntary_ctxt_switches". The name has 23 characters, so substr(24) skips the
    // colon, and stoll skips the tab before the number.
    if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size() + 1));
  }
  return 0;
}

}  // namespace

Usage Measure(pid_t pid) {
  Usage usage;
  usage.at = Clock::now();
  // Sums the threads alive now, so `pid` must still exist. The figures are totals since each
  // thread began; the cost of an interval is the difference of two calls.
  for (const fs::directory_entry& task :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long run = 0, wait = 0, slices = 0;
    // The second number, time spent waiting to run, is read only to reach the third.
    schedstat >> run >> wait >> slices;
    usage.runNs += run;
    usage.timeslices += slices;
    usage.voluntary += StatusField(task.path() / "status", "voluntary_ctxt_switches");
    usage.involuntary += StatusField(task.path() / "status", "nonvoluntary_ctxt_switches");
  }
  return usage;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // Needs at least one value. For 1, 2, 3, 4 it averages values[1] and values[2], giving 2.5.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Rounds to the nearest index and does not interpolate: for 200 values and 0.99, 197.01 + 0.5 is
  // cut to index 197.
  const std::size_t at =
      static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

}  // namespace dalwick::harness

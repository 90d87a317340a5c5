// How much CPU the built door costs while a caller sits at the Y/n question:
// the bench acts as the BBS (DOOR.SYS, DALWICK.CFG, DALWICK.DAT in a temporary
// node folder) and as the caller on a pty, starts bin/dalwick, answers the
// banner, and then reads the door's run time from the kernel's accounting
// (/proc/PID/task/*/schedstat) and its context switches beside the wall time.
// Measured twice: headless (no sysop terminal) and with the sysop's terminal
// on a second pty (TERM=xterm-256color, ncurses drawing the local screen).
//
//   bench_door_wait [seconds=30]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_door_wait: %s\n", what.c_str());
  std::exit(1);
}

// Where the built programs are: DALWICK_BIN_DIR, else beside this bench.
fs::path BinDir() {
  if (const char* dir = std::getenv("DALWICK_BIN_DIR")) return dir;
  return fs::read_symlink("/proc/self/exe").parent_path();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("cannot write " + path.string());
}

// A node folder of its own, removed at the end.
struct TempDir {
  fs::path path;
  TempDir() {
    char pattern[] = "/tmp/dalwick-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) Fail("mkdtemp");
    path = pattern;
  }
  ~TempDir() {
    std::error_code error;
    fs::remove_all(path, error);
  }
};

// A pty: the master is the caller's end; the slave is held open the way a
// BBS holds its port, and the door opens it by path.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string slavePath;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) Fail("pty");
    slavePath = ptsname(master);
    slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) Fail("open " + slavePath);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
  }
  ~Pty() {
    close(slave);
    close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
};

// Starts `argv` in `cwd` with `env`, in a session of its own, with /dev/null
// on 0, 1 and 2 except for the descriptors put on the given numbers.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            const fs::path& cwd, const std::vector<std::pair<int, int>>& fds) {
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid != 0) return pid;
  setsid();
  if (chdir(cwd.c_str()) != 0) _exit(126);
  std::vector<int> copies;
  for (const auto& fd : fds) copies.push_back(fcntl(fd.first, F_DUPFD_CLOEXEC, 20));
  const int devNull = open("/dev/null", O_RDWR);
  for (int fd : {0, 1, 2}) dup2(devNull, fd);
  for (std::size_t i = 0; i < fds.size(); ++i) dup2(copies[i], fds[i].second);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

// The exit status, or nullopt (after killing it) when it has not ended in `limit`.
std::optional<int> WaitExit(pid_t pid, milliseconds limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(milliseconds(2));
  }
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) Fail("write to the line");
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Reads what arrives on `fd` for `length`; returns the byte count.
std::size_t Drain(int fd, milliseconds length) {
  std::size_t total = 0;
  const auto end = Clock::now() + length;
  char buffer[4096];
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<milliseconds>(end - now).count() + 1;
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

// Reads from `fd` until `text` has come (true) or `limit` passes (false),
// also draining `other` (the sysop's terminal) when it is open and counting
// its bytes in `otherBytes`.
bool ReadUntil(int fd, std::string_view text, milliseconds limit, int other = -1,
               std::size_t* otherBytes = nullptr) {
  std::string seen;
  const auto end = Clock::now() + limit;
  char buffer[4096];
  while (seen.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p[2] = {{fd, POLLIN, 0}, {other, POLLIN, 0}};
    if (poll(p, other >= 0 ? 2 : 1, static_cast<int>(left)) <= 0) continue;
    if (p[0].revents & POLLIN) {
      const ssize_t got = read(fd, buffer, sizeof buffer);
      if (got <= 0) return false;
      seen.append(buffer, static_cast<std::size_t>(got));
    }
    if (other >= 0 && (p[1].revents & POLLIN)) {
      const ssize_t got = read(other, buffer, sizeof buffer);
      if (got > 0 && otherBytes != nullptr) *otherBytes += static_cast<std::size_t>(got);
    }
  }
  return true;
}

// The BBS's side of a visit: DOOR.SYS (bare LF ends, 31 lines, as Linux BBS
// software writes it) for John Smith with an hour left, the configuration
// file, and a flag file whose only flag is his.
void WriteNode(const fs::path& dir) {
  std::string doorSys;
  for (const char* line :
       {"COM1:",    "38400",      "8",           "1",        "38400",    "Y",      "N",   "N",
        "N",        "John Smith", "Springfield", "555-1234", "555-5678", "SECRET", "100", "5",
        "12/20/93", "3600",       "060",         "NG",       "24",       "N",      "1",   "1",
        "12/31/99", "7",          "Z",           "0",        "0",        "0",      "1000"}) {
    doorSys += std::string(line) + "\n";
  }
  WriteFile(dir / "DOOR.SYS", doorSys);
  WriteFile(dir / "DALWICK.CFG", (dir / "DOOR.SYS").string() + "\r\nBench BBS\r\nSam\r\nSysop\r\n");
  WriteFile(dir / "DALWICK.DAT", std::string(79, '-') + "\r\nJohn Smith\r\n" +
                                     "Flag Was Created On: 12-01-1993 At: 10:00:00.\r\n" +
                                     "C:\\REG\\KEY.ZIP\r\nYour Key\r\n");
}

struct Usage {
  long long runNs = 0;
  long long timeslices = 0;
  long long voluntary = 0;
  long long involuntary = 0;
  Clock::time_point at;
};

long long StatusField(const fs::path& status, std::string_view name) {
  std::ifstream in(status);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size() + 1));
  }
  return 0;
}

// The kernel's accounting of every thread of `pid`.
Usage Measure(pid_t pid) {
  Usage usage;
  usage.at = Clock::now();
  for (const fs::directory_entry& task :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream schedstat(task.path() / "schedstat");
    long long run = 0, wait = 0, slices = 0;
    schedstat >> run >> wait >> slices;
    usage.runNs += run;
    usage.timeslices += slices;
    usage.voluntary += StatusField(task.path() / "status", "voluntary_ctxt_switches");
    usage.involuntary += StatusField(task.path() / "status", "nonvoluntary_ctxt_switches");
  }
  return usage;
}

// One door waiting `seconds` at the question; returns its share of one core in percent.
double WaitAtQuestion(double seconds, bool sysopTerminal) {
  TempDir node;
  WriteNode(node.path);
  Pty caller;
  std::optional<Pty> sysop;
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "DALWICK_LINE=" + caller.slavePath};
  std::vector<std::pair<int, int>> fds;
  if (sysopTerminal) {
    sysop.emplace();
    env.push_back("TERM=xterm-256color");
    fds = {{sysop->slave, 0}, {sysop->slave, 1}};
  }
  const int screen = sysop ? sysop->master : -1;
  std::size_t drawnBefore = 0;
  const pid_t door = Spawn({(BinDir() / "dalwick").string(), "DALWICK.CFG"}, env, node.path, fds);

  if (!ReadUntil(caller.master, "Press (ENTER) to Continue", milliseconds(15000), screen,
                 &drawnBefore)) {
    Fail("the door never showed the banner");
  }
  WriteAll(caller.master, "\r");
  if (!ReadUntil(caller.master, "<Y/n>: ", milliseconds(15000), screen, &drawnBefore)) {
    Fail("the door never asked the question");
  }
  Drain(caller.master, milliseconds(200));
  if (screen >= 0) drawnBefore += Drain(screen, milliseconds(200));
  if (sysopTerminal && drawnBefore == 0) Fail("the door drew nothing on the sysop's terminal");

  const Usage before = Measure(door);
  std::size_t lineBytes = 0, screenBytes = 0;
  const auto end = before.at + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(seconds));
  char buffer[4096];
  for (auto now = Clock::now(); now < end; now = Clock::now()) {
    pollfd p[2] = {{caller.master, POLLIN, 0}, {screen, POLLIN, 0}};
    const auto left = std::chrono::duration_cast<milliseconds>(end - now).count() + 1;
    if (poll(p, screen >= 0 ? 2 : 1, static_cast<int>(left)) <= 0) continue;
    if (p[0].revents & POLLIN) {
      const ssize_t got = read(caller.master, buffer, sizeof buffer);
      if (got > 0) lineBytes += static_cast<std::size_t>(got);
    }
    if (screen >= 0 && (p[1].revents & POLLIN)) {
      const ssize_t got = read(screen, buffer, sizeof buffer);
      if (got > 0) screenBytes += static_cast<std::size_t>(got);
    }
  }
  const Usage after = Measure(door);

  WriteAll(caller.master, "n");
  if (!ReadUntil(caller.master, "We Hope That You Enjoy", milliseconds(15000), screen)) {
    Fail("no farewell after \"n\"");
  }
  // The farewell waits a second before the door ends.
  std::thread drainer([&] { Drain(screen >= 0 ? screen : caller.master, milliseconds(3000)); });
  const std::optional<int> status = WaitExit(door, milliseconds(15000));
  drainer.join();
  if (status != 0) Fail("the door did not end with exit code 0");

  const double wall = std::chrono::duration<double>(after.at - before.at).count();
  const double cpu = static_cast<double>(after.runNs - before.runNs) / 1e9;
  const double share = 100.0 * cpu / wall;
  std::printf(
      "%-28s wall %6.2f s  cpu %7.3f ms  %7.4f %% of one core  "
      "%5.2f voluntary + %4.2f involuntary switches/s  (%lld timeslices; %zu bytes to the "
      "line, %zu to the sysop's terminal)\n",
      sysopTerminal ? "with the sysop's terminal" : "headless", wall, cpu * 1e3, share,
      static_cast<double>(after.voluntary - before.voluntary) / wall,
      static_cast<double>(after.involuntary - before.involuntary) / wall,
      after.timeslices - before.timeslices, lineBytes, screenBytes);
  return share;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 30.0;
  if (seconds <= 0) Fail("usage: bench_door_wait [seconds=30]");
  std::printf("bin/dalwick waiting %.0f s at the Y/n question on a pty line\n", seconds);
  const double headless = WaitAtQuestion(seconds, false);
  const double withScreen = WaitAtQuestion(seconds, true);
  const double worst = std::max(headless, withScreen);
  std::printf("goal under 0.1 %% of one core: %s (worst %.4f %%)\n", worst < 0.1 ? "met" : "MISSED",
              worst);
  return 0;
}

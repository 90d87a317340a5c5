// The time from the start of bin/dalwick to the first byte on the caller's
// line, against the start of a program that prints one byte (/bin/echo -n x)
// on the same kind of line: a pty, whose slave the door opens by path
// (DALWICK_LINE=/dev/pts/N) and which is echo's standard output. The bench
// acts as the BBS (DOOR.SYS, DALWICK.CFG, DALWICK.DAT in a node folder) and
// times from just before fork to the first byte readable on the master; the
// door is then killed. The door is timed headless and with the sysop's
// terminal on a second pty (TERM=xterm-256color); the three alternate, and
// the medians are compared.
//
//   bench_door_startup [runs=51]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_door_startup: %s\n", what.c_str());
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

enum class Program { kEcho, kDoorHeadless, kDoorWithTerminal };

// Seconds from just before the fork to the first byte on the caller's end.
double FirstByte(Program program, const fs::path& node) {
  Pty caller;
  std::optional<Pty> sysop;
  std::vector<std::string> argv, env = {"PATH=/usr/bin:/bin"};
  std::vector<std::pair<int, int>> fds;
  if (program == Program::kEcho) {
    argv = {"/bin/echo", "-n", "x"};
    fds = {{caller.slave, 1}};
  } else {
    argv = {(BinDir() / "dalwick").string(), "DALWICK.CFG"};
    env.push_back("DALWICK_LINE=" + caller.slavePath);
    if (program == Program::kDoorWithTerminal) {
      sysop.emplace();
      env.push_back("TERM=xterm-256color");
      fds = {{sysop->slave, 0}, {sysop->slave, 1}};
    }
  }
  const auto start = Clock::now();
  const pid_t pid = Spawn(argv, env, node, fds);
  pollfd p{caller.master, POLLIN, 0};
  const int ready = poll(&p, 1, 15000);
  const auto end = Clock::now();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (ready != 1) Fail("no byte on the line");
  return std::chrono::duration<double>(end - start).count();
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const std::size_t at =
      static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[at];
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 51;
  if (runs <= 0) Fail("usage: bench_door_startup [runs=51]");
  TempDir node;
  WriteNode(node.path);

  const Program programs[] = {Program::kEcho, Program::kDoorHeadless, Program::kDoorWithTerminal};
  std::vector<double> times[3];
  for (Program program : programs) FirstByte(program, node.path);  // warm the caches
  for (int run = 0; run < runs; ++run) {
    for (int i = 0; i < 3; ++i) times[i].push_back(FirstByte(programs[i], node.path));
  }
  std::printf("start to the first byte on a pty line, %d runs each\n", runs);
  const char* const names[] = {"/bin/echo -n x", "dalwick, headless", "dalwick, sysop terminal"};
  const double echo = Percentile(times[0], 0.5);
  for (int i = 0; i < 3; ++i) {
    const double median = Percentile(times[i], 0.5);
    std::printf("  %-26s median %7.3f ms  p10 %7.3f ms  p90 %7.3f ms  %5.2f x echo\n", names[i],
                median * 1e3, Percentile(times[i], 0.1) * 1e3, Percentile(times[i], 0.9) * 1e3,
                median / echo);
  }
  return 0;
}

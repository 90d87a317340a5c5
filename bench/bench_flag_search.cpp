// The flag search on a large DALWICK.DAT against grep, in one run. The bench
// writes 200,000 flags whose last one is John Smith's (no other name line
// holds both "John" and "Smith"), then times, alternating:
//   - the door as the caller meets it: bin/dalwick on a pty, from the
//     caller's Enter after the banner to "Caller Flag Found!" on the line;
//   - the door library's search called directly (door::FindCallerFlag on
//     the file, opened anew each time);
//   - LC_ALL=C grep -F "John Smith" DALWICK.DAT, from its start to its end,
//     its output read from a pipe.
// The file is read once before, so every run finds it in the page cache.
//
//   bench_flag_search [flags=200000] [runs=7]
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
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/caller_flag.h"
#include "door/flag_search.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_flag_search: %s\n", what.c_str());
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

// Reads from `fd` into `seen` until it holds `text` (true) or `limit` passes
// (false); what came up to the end of `text` is then dropped from `seen`.
bool ReadUntil(int fd, std::string_view text, milliseconds limit, std::string& seen) {
  const auto end = Clock::now() + limit;
  char buffer[4096];
  std::size_t at;
  while ((at = seen.find(text)) == std::string::npos) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  seen.erase(0, at + text.size());
  return true;
}

// The BBS's side of a visit: DOOR.SYS (bare LF ends, 31 lines, as Linux BBS
// software writes it) for John Smith with an hour left, and the configuration file.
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
}

// `count` flags as the manager writes them; only the last names John Smith.
std::string FlagFile(long count) {
  static const char* const kFirst[] = {"Mary",  "Johnny",  "Al",    "Peter", "Linda", "Robert",
                                       "Susan", "Michael", "Karen", "David", "Nancy", "James",
                                       "Betty", "Thomas",  "Helen", "Jon",   "Sarah", "Joe",
                                       "Donna", "Mark",    "Carol", "Paul",  "Ruth",  "Steven"};
  static const char* const kLast[] = {
      "Jones",  "Smithers", "Johnson", "Miller",  "Davis", "Smith",  "Wilson", "Moore",
      "Taylor", "Anderson", "Thomas",  "Jackson", "White", "Harris", "Martin", "Garcia",
      "Clark",  "Lewis",    "Walker",  "Hall",    "Young", "King",   "Wright", "Scott"};
  std::mt19937 random(1994);
  std::string out;
  out.reserve(static_cast<std::size_t>(count) * 200);
  char created[64], path[64];
  for (long i = 0; i + 1 < count; ++i) {
    std::string name;
    do {
      name = std::string(kFirst[random() % std::size(kFirst)]) + " " +
             kLast[random() % std::size(kLast)];
    } while (name.find("John") != std::string::npos && name.find("Smith") != std::string::npos);
    std::snprintf(created, sizeof created,
                  "Flag Was Created On: %02d-%02d-19%02d At: %02d:%02d:%02d.",
                  static_cast<int>(random() % 12 + 1), static_cast<int>(random() % 28 + 1),
                  static_cast<int>(random() % 10 + 90), static_cast<int>(random() % 24),
                  static_cast<int>(random() % 60), static_cast<int>(random() % 60));
    std::snprintf(path, sizeof path, "C:\\REG\\KEY%06ld.ZIP", i);
    out += dalwick::common::FormatCallerFlag(
        {std::string(79, '-'), name, created, path, "Registration Key For Version 2"});
  }
  out += dalwick::common::FormatCallerFlag({std::string(79, '-'), "John Smith",
                                            "Flag Was Created On: 12-01-1993 At: 10:00:00.",
                                            "C:\\REG\\JOHN.ZIP", "Your Key"});
  return out;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// grep -F of the caller's name, from its start to its end; its output must
// be the one name line.
double TimeGrep(const fs::path& node) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
  const auto start = Clock::now();
  const pid_t grep = Spawn({"grep", "-F", "John Smith", "DALWICK.DAT"},
                           {"PATH=/usr/bin:/bin", "LC_ALL=C"}, node, {{out[1], 1}});
  close(out[1]);
  std::string found;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    found.append(buffer, static_cast<std::size_t>(got));
  }
  const std::optional<int> status = WaitExit(grep, milliseconds(30000));
  const auto end = Clock::now();
  close(out[0]);
  if (status != 0 || found != "John Smith\r\n") Fail("grep did not find the one name line");
  return Seconds(end - start);
}

// The door library's search on the file, opened as the door opens it.
double TimeLibrary(const fs::path& node) {
  const auto start = Clock::now();
  std::ifstream file(node / "DALWICK.DAT", std::ios::binary);
  dalwick::door::FlagFileReader reader(file);
  const std::optional<dalwick::common::CallerFlag> flag =
      dalwick::door::FindCallerFlag(reader, "John", "John Smith");
  const auto end = Clock::now();
  if (!flag || flag->filePath != "C:\\REG\\JOHN.ZIP") Fail("the library missed the last flag");
  return Seconds(end - start);
}

// The built door on a pty: from the caller's Enter after the banner to the
// flag on the line.
double TimeDoor(const fs::path& node) {
  Pty caller;
  std::string seen;
  const pid_t door = Spawn({(BinDir() / "dalwick").string(), "DALWICK.CFG"},
                           {"PATH=/usr/bin:/bin", "DALWICK_LINE=" + caller.slavePath}, node, {});
  if (!ReadUntil(caller.master, "Press (ENTER) to Continue", milliseconds(15000), seen)) {
    Fail("the door never showed the banner");
  }
  Drain(caller.master, milliseconds(50));
  seen.clear();
  const auto start = Clock::now();
  WriteAll(caller.master, "\r");
  if (!ReadUntil(caller.master, "Caller Flag Found!", milliseconds(60000), seen)) {
    Fail("the door did not find the last flag");
  }
  const auto end = Clock::now();
  if (!ReadUntil(caller.master, "<Y/n>: ", milliseconds(15000), seen)) Fail("no question");
  WriteAll(caller.master, "N");
  if (!ReadUntil(caller.master, "We Hope That You Enjoy", milliseconds(15000), seen)) {
    Fail("no farewell after \"N\"");
  }
  std::thread drainer([&] { Drain(caller.master, milliseconds(3000)); });
  const std::optional<int> status = WaitExit(door, milliseconds(15000));
  drainer.join();
  if (status != 0) Fail("the door did not end with exit code 0");
  return Seconds(end - start);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const long flags = argc > 1 ? std::atol(argv[1]) : 200000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  if (flags <= 0 || runs <= 0) Fail("usage: bench_flag_search [flags=200000] [runs=7]");

  TempDir node;
  WriteNode(node.path);
  const std::string file = FlagFile(flags);
  WriteFile(node.path / "DALWICK.DAT", file);
  std::printf("DALWICK.DAT: %ld flags, %.1f MiB; the caller's flag is the last\n", flags,
              static_cast<double>(file.size()) / (1 << 20));
  TimeGrep(node.path);  // into the page cache

  std::vector<double> grep, library, door;
  for (int run = 0; run < runs; ++run) {
    grep.push_back(TimeGrep(node.path));
    library.push_back(TimeLibrary(node.path));
    door.push_back(TimeDoor(node.path));
  }
  const double g = Median(grep), l = Median(library), d = Median(door);
  std::printf("median of %d runs:\n", runs);
  std::printf("  grep -F (LC_ALL=C), start to end            %8.2f ms\n", g * 1e3);
  std::printf("  door library FindCallerFlag, direct call    %8.2f ms  %.2f x grep\n", l * 1e3,
              l / g);
  std::printf("  the door on a pty, Enter to the flag shown  %8.2f ms  %.2f x grep\n", d * 1e3,
              d / g);
  std::printf("goal at most 1.5 x grep: library %s, door as the caller meets it %s\n",
              l <= 1.5 * g ? "met" : "MISSED", d <= 1.5 * g ? "met" : "MISSED");
  return 0;
}

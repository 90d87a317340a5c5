// The time from the start of bin/dalwick to the first byte on the caller's
// line, against the start of a program that prints one byte (printf), both
// on a socketpair handed over as handle 3. The bench acts as the BBS: a node
// folder with DOOR.SYS, DALWICK.CFG and DALWICK.DAT; after the first byte it
// hangs up, and the door ends. Medians of several rounds, alternating.
//
//   bench_startup_latency [rounds=15]
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Starts argv in `cwd` with the socket end as handle 3 (and, for `onStdout`,
// as standard output too), in a session of its own; returns the seconds to
// the first byte on the other end, or a negative number.
double FirstByte(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& cwd,
                 bool onStdout, bool hangUpAfter) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  if (onStdout)
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  std::vector<char*> args, envp;
  for (std::string& a : argv) args.push_back(a.data());
  for (std::string& e : env) envp.push_back(e.data());
  args.push_back(nullptr);
  envp.push_back(nullptr);

  const auto start = Clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, args[0], &actions, &attr, args.data(), envp.data());
  close(fds[1]);
  double seconds = -1;
  if (spawned == 0) {
    pollfd p{fds[0], POLLIN, 0};
    char byte = 0;
    if (poll(&p, 1, 10000) == 1 && read(fds[0], &byte, 1) == 1) {
      seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (hangUpAfter)
      close(fds[0]);
    else
      while (read(fds[0], &byte, 1) > 0) {
      }
    int status = 0;
    waitpid(pid, &status, 0);
  }
  if (!hangUpAfter) close(fds[0]);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return seconds;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
  char pattern[] = "/tmp/dalwick-bench-start-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  std::string doorSys;
  for (const char* line :
       {"COM1:", "38400", "8", "1",  "38400", "Y", "N",        "N",    "N",  "John Smith",
        "Town",  "1",     "2", "pw", "100",   "5", "12/20/93", "3600", "60", "NG"}) {
    doorSys += std::string(line) + "\r\n";
  }
  WriteFile(dir / "DOOR.SYS", doorSys);
  WriteFile(dir / "DALWICK.CFG", (dir / "DOOR.SYS").string() + "\r\nBench BBS\r\nSam\r\nSysop\r\n");
  WriteFile(dir / "DALWICK.DAT", "");

  const std::vector<std::string> doorEnv = {"DALWICK_LINE=fd:3", "PATH=/usr/bin:/bin"};
  std::vector<double> door, printf;
  for (int i = 0; i < rounds + 1; ++i) {
    const double d =
        FirstByte({(bin / "dalwick").string(), "DALWICK.CFG"}, doorEnv, dir, false, true);
    const double p = FirstByte({"/usr/bin/printf", "x"}, {"PATH=/usr/bin:/bin"}, dir, true, false);
    if (d < 0 || p < 0) {
      std::fprintf(stderr, "no first byte (door %.3f, printf %.3f)\n", d, p);
      return 1;
    }
    if (i == 0) continue;  // the first round warms the caches
    door.push_back(d);
    printf.push_back(p);
  }
  fs::remove_all(dir);
  const double d = Median(door), p = Median(printf);
  std::printf("start to first byte on the line, median of %d:\n", rounds);
  std::printf("  dalwick (DOOR.SYS, socketpair): %7.2f ms\n", d * 1e3);
  std::printf("  printf x (one byte):            %7.2f ms\n", p * 1e3);
  std::printf("  ratio: %.1f\n", d / p);
  return 0;
}

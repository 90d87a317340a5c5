// The door's flag search on a large DALWICK.DAT against grep -F of the
// caller's name on the same file, in one run: 200,000 flags (by default)
// where the caller's flag is the last one. Both read the file from the page
// cache; each side runs several rounds, alternating, and the medians are
// compared.
//
//   bench_flag_search [flags=200000] [rounds=7]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/caller_flag.h"
#include "door/flag_search.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// A flag file of `count` flags for other callers, then John Smith's.
void WriteFlagFile(const std::string& path, int count) {
  const char* first[] = {"Mary", "Peter", "Alice", "Robert", "Linda", "Joan", "Michael",
                         "Susan", "Johanna", "Karl", "Smitty", "Jon"};
  const char* last[] = {"Jones", "Miller", "Brown", "Wilson", "Taylor", "Smythe", "Clark",
                        "Lewis", "Walker", "Hall", "Young", "Johnson"};
  std::mt19937 random(42);
  std::ofstream out(path, std::ios::binary);
  std::string block;
  for (int i = 0; i < count; ++i) {
    dalwick::common::CallerFlag flag{std::string(79, '-'),
                            std::string(first[random() % 12]) + " " + last[random() % 12],
                            "Flag Was Created On: 12-01-1993 At: 10:00:00.",
                            "C:\\REG\\KEY" + std::to_string(i) + ".ZIP",
                            "Your Registration Key, With Thanks"};
    block += dalwick::common::FormatCallerFlag(flag);
    if (block.size() > (1 << 20)) {
      out << block;
      block.clear();
    }
  }
  block += dalwick::common::FormatCallerFlag({std::string(79, '-'), "John Smith",
                                              "Flag Was Created On: 12-01-1993 At: 10:00:00.",
                                              "C:\\REG\\JOHN.ZIP", "For John"});
  out << block;
}

double TimeSearch(const std::string& path) {
  const auto start = Clock::now();
  std::ifstream in(path, std::ios::binary);
  dalwick::door::FlagFileReader reader(in);
  const auto flag = dalwick::door::FindCallerFlag(reader, "John", "John Smith");
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!flag || flag->filePath != "C:\\REG\\JOHN.ZIP") {
    std::fprintf(stderr, "the search did not find the last flag\n");
    std::exit(1);
  }
  return seconds;
}

double TimeGrep(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> env = {"LC_ALL=C", "PATH=/usr/bin:/bin"};
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string grep = "grep", fixed = "-F", dashes = "--", name = "John Smith", file = path;
  char* argv[] = {grep.data(), fixed.data(), dashes.data(), name.data(), file.data(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "grep", &actions, nullptr, argv, envp.data()) != 0) {
    std::fprintf(stderr, "cannot run grep\n");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "grep did not find the name\n");
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  const int flags = argc > 1 ? std::atoi(argv[1]) : 200000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
  char pattern[] = "/tmp/dalwick-bench-flags-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  const std::string path = dir + "/DALWICK.DAT";
  WriteFlagFile(path, flags);
  TimeSearch(path);  // into the page cache
  TimeGrep(path);

  std::vector<double> search, grep;
  for (int i = 0; i < rounds; ++i) {
    search.push_back(TimeSearch(path));
    grep.push_back(TimeGrep(path));
  }
  std::ifstream size(path, std::ios::binary | std::ios::ate);
  const double megabytes = static_cast<double>(size.tellg()) / 1e6;
  const double s = Median(search), g = Median(grep);
  std::printf("flag file: %d flags + the caller's, %.1f MB\n", flags, megabytes);
  std::printf("door flag search: %8.2f ms (median of %d)\n", s * 1e3, rounds);
  std::printf("grep -F name:     %8.2f ms (median of %d, process start included)\n", g * 1e3,
              rounds);
  std::printf("ratio search/grep: %.2f (goal: at most 1.50)\n", s / g);
  std::remove(path.c_str());
  rmdir(dir.c_str());
  return s / g <= 1.5 ? 0 : 1;
}

// The flag search on large DALWICK.DATs against grep, in one run. For each
// size (200,000 and 1,000,000 flags by default) the bench writes flags whose
// last one is John Smith's (no other name line names him: "Johnny",
// "Smithers", "Jon" and "Johnson" stand beside him), then times, alternating:
//   - the door as the caller meets it: bin/dalwick on a pty, from the
//     caller's Enter after the banner to "Caller Flag Found!" on the line;
//   - the door library's search called directly (door::FindCallerFlag on
//     the file, opened anew each time);
//   - LC_ALL=C grep -c -F -i -w John DALWICK.DAT as a whole process, from its
//     start to its end, its output read from a pipe: the same whole-word
//     search without regard to case, for the first name alone.
// and the manager's two searches of the same file for "John Smith", against
// LC_ALL=C grep -c -F -i "John Smith" (the same search without regard to
// case, not whole words):
//   - dalwadd list "John Smith" as a whole process, its output read from a pipe;
//   - the windowed search (S) called directly on a screen in memory, from the
//     search text typed to the caller's flag on the screen.
// It reports the door's peak memory (VmHWM, while it asks its question) and
// grep's. The file is read once before, so every run finds it in the page cache.
//
//   bench_flag_search [runs=7] [flags=200000 1000000 ...]
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/caller_flag.h"
#include "common/caller_name.h"
#include "common/flag_reader.h"
#include "door/flag_search.h"
#include "manager/filespec/dos_files.h"
#include "manager/manager_console.h"
#include "manager/manager_parts.h"
#include "manager/review_search.h"
#include "manager/video.h"
#include "platform/files/file_names.h"
#include "platform/screen/screen.h"
#include "tests/harness/harness.h"
#include "tests/harness/timed_keyboard.h"

namespace {

using namespace dalwick::harness;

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
    } while (dalwick::common::CallerNameMatcher("John", "John Smith").Matches(name));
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

struct Run {
  double seconds = 0;
  long peakKiB = 0;
};

// A program as a whole process in the node's folder, from its start to its
// end, its standard output read from a pipe; its exit status and output.
struct Ran {
  double seconds = 0;
  int status = -1;
  std::string out;
};
Ran TimeProcess(const std::vector<std::string>& argv, const fs::path& node) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
  const auto start = Clock::now();
  const pid_t child = Spawn(argv, {"PATH=/usr/bin:/bin", "LC_ALL=C"}, node, {{out[1], 1}});
  close(out[1]);
  Ran ran;
  char buffer[4096];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    ran.out.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) Fail("wait for " + argv.front());
  ran.seconds = Seconds(Clock::now() - start);
  close(out[0]);
  ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ran;
}

// grep -c -F -i of the full name: the manager's searches' measure.
Ran TimeGrepName(const fs::path& node) {
  Ran ran = TimeProcess({"grep", "-c", "-F", "-i", "John Smith", "DALWICK.DAT"}, node);
  if (ran.status != 0 || std::atol(ran.out.c_str()) < 1) Fail("grep did not find the name");
  return ran;
}

// dalwadd list "John Smith": only the last flag is listed.
Ran TimeList(const fs::path& node) {
  Ran ran = TimeProcess({(BinDir() / "dalwadd").string(), "list", "John Smith"}, node);
  if (ran.status != 0 || ran.out.find("\tJohn Smith\t") == std::string::npos ||
      std::count(ran.out.begin(), ran.out.end(), '\n') != 1) {
    Fail("dalwadd list did not list the last flag alone");
  }
  return ran;
}

// A clock whose sleeps take no time: the screen effects cost nothing here.
class InstantClock : public dalwick::platform::Clock {
 public:
  dalwick::platform::LocalTime Now() const override { return {1993, 12, 21, 12, 0, 0, 0}; }
  std::chrono::milliseconds Monotonic() const override { return {}; }
  void Sleep(std::chrono::milliseconds) override {}
};

class NoWait : public dalwick::platform::InputWaiter {
 public:
  void Wait(std::chrono::milliseconds) override {}
};

// The windowed search for "john smith" on a screen in memory, from the
// search text's Enter to the caller's flag on the screen.
double TimeWindowedSearch(const fs::path& node) {
  namespace manager = dalwick::manager;
  const fs::path before = fs::current_path();
  fs::current_path(node);
  dalwick::platform::FileNames names;
  dalwick::platform::CellScreen screen;
  InstantClock clock;
  // The search text, then "y" at the first flag shown.
  TimedKeyboard keyboard({"john smith", "y"});
  NoWait waiter;
  manager::SeededRandom random(1);
  manager::Video video(screen, clock, random);
  manager::ManagerConsole console(screen, keyboard, waiter, clock);
  manager::DosDisk disk(names);
  manager::ManagerParts parts{video, console, disk};
  const auto start = Clock::now();
  manager::SearchFlags(parts);
  fs::current_path(before);
  if (!keyboard.firstPrompt) Fail("the windowed search showed no flag");
  return Seconds(*keyboard.firstPrompt - start);
}

// grep -c -F -i -w of the first name as a whole process, from its start to
// its end; it must count at least the caller's name line.
Run TimeGrep(const fs::path& node) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) Fail("pipe");
  const auto start = Clock::now();
  const pid_t grep = Spawn({"grep", "-c", "-F", "-i", "-w", "John", "DALWICK.DAT"},
                           {"PATH=/usr/bin:/bin", "LC_ALL=C"}, node, {{out[1], 1}});
  close(out[1]);
  std::string found;
  char buffer[256];
  for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;) {
    found.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  rusage usage{};
  if (wait4(grep, &status, 0, &usage) != grep) Fail("wait for grep");
  const auto end = Clock::now();
  close(out[0]);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || std::atol(found.c_str()) < 1) {
    Fail("grep did not find the name line");
  }
  return {Seconds(end - start), usage.ru_maxrss};
}

// The door library's search on the file, opened as the door opens it.
double TimeLibrary(const fs::path& node) {
  const auto start = Clock::now();
  std::ifstream file(node / "DALWICK.DAT", std::ios::binary);
  dalwick::common::FlagFileReader reader(file);
  const std::optional<dalwick::door::FoundFlag> found =
      dalwick::door::FindCallerFlag(reader, "John", "John Smith");
  const auto end = Clock::now();
  if (!found || found->flag.filePath != "C:\\REG\\JOHN.ZIP")
    Fail("the library missed the last flag");
  return Seconds(end - start);
}

// The peak resident memory of a running process, in KiB.
long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// The built door on a pty: from the caller's Enter after the banner to the
// flag on the line.
Run TimeDoor(const fs::path& node) {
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
  const long peak = PeakKiB(door);
  WriteAll(caller.master, "N");
  if (!ReadUntil(caller.master, "We Hope That You Enjoy", milliseconds(15000), seen)) {
    Fail("no farewell after \"N\"");
  }
  AwaitDoorEnd(door, caller.master);
  return {Seconds(end - start), peak};
}

// One size: the file, then the three timings alternating.
void Measure(long flags, int runs) {
  TempDir node;
  WriteNode(node.path);
  std::string file = FlagFile(flags);
  WriteFile(node.path / "DALWICK.DAT", file);
  std::printf("DALWICK.DAT: %ld flags, %.1f MiB; the caller's flag is the last\n", flags,
              static_cast<double>(file.size()) / (1 << 20));
  // Let go of the text before forking: a child's peak counts the image it was forked from.
  std::string().swap(file);
  TimeGrep(node.path);  // into the page cache

  std::vector<double> grep, library, door, grepName, list, windowed;
  long grepPeak = 0, doorPeak = 0;
  for (int run = 0; run < runs; ++run) {
    const Run g = TimeGrep(node.path);
    grep.push_back(g.seconds);
    grepPeak = std::max(grepPeak, g.peakKiB);
    library.push_back(TimeLibrary(node.path));
    const Run d = TimeDoor(node.path);
    door.push_back(d.seconds);
    doorPeak = std::max(doorPeak, d.peakKiB);
    grepName.push_back(TimeGrepName(node.path).seconds);
    list.push_back(TimeList(node.path).seconds);
    windowed.push_back(TimeWindowedSearch(node.path));
  }
  const double g = Median(grep), l = Median(library), d = Median(door);
  std::printf("median of %d runs:\n", runs);
  std::printf("  grep -c -F -i -w John (LC_ALL=C), whole process %8.2f ms  peak %ld KiB\n", g * 1e3,
              grepPeak);
  std::printf("  door library FindCallerFlag, direct call       %8.2f ms  %.2f x grep\n", l * 1e3,
              l / g);
  std::printf(
      "  the door on a pty, Enter to the flag shown     %8.2f ms  %.2f x grep  peak %ld KiB\n",
      d * 1e3, d / g, doorPeak);
  std::printf("goal at most 1.0 x grep: library %s, door as the caller meets it %s\n",
              l <= g ? "met" : "MISSED", d <= g ? "met" : "MISSED");
  const double gn = Median(grepName), li = Median(list), w = Median(windowed);
  std::printf("  grep -c -F -i \"John Smith\" (LC_ALL=C), process %8.2f ms\n", gn * 1e3);
  std::printf("  dalwadd list \"John Smith\", whole process      %8.2f ms  %.2f x grep\n", li * 1e3,
              li / gn);
  std::printf("  windowed search, Enter to the flag shown      %8.2f ms  %.2f x grep\n", w * 1e3,
              w / gn);
}

}  // namespace

int main(int argc, char** argv) {
  SetProgramName("bench_flag_search");
  const int runs = argc > 1 ? std::atoi(argv[1]) : 7;
  std::vector<long> sizes;
  for (int i = 2; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
  if (sizes.empty()) sizes = {200000, 1000000};
  for (long flags : sizes) {
    if (flags <= 0) Fail("usage: bench_flag_search [runs=7] [flags=200000 1000000 ...]");
  }
  if (runs <= 0) Fail("usage: bench_flag_search [runs=7] [flags=200000 1000000 ...]");
  for (long flags : sizes) Measure(flags, runs);
  return 0;
}

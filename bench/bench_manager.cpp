// Review and search of dalwadd on large flag files: how soon the first flag is
// shown (the file is streamed, not read first) and the peak memory per file
// size; and a review of 10 flags on the real clock with a key typed during
// each dissolve, against the time its effects take when no key is pressed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "manager/filespec/dos_files.h"
#include "manager/manager_console.h"
#include "manager/manager_parts.h"
#include "manager/purge.h"
#include "manager/review_search.h"
#include "manager/type_ahead.h"
#include "manager/video.h"
#include "platform/base/clock.h"
#include "platform/files/file_names.h"
#include "platform/line/waiter.h"
#include "platform/screen/screen.h"
#include "tests/harness/timed_keyboard.h"

namespace {

using namespace dalwick;
using Clock = std::chrono::steady_clock;

// A clock whose sleeps take no time, so only the reading and showing is measured.
class InstantClock : public platform::Clock {
 public:
  platform::LocalTime Now() const override { return {1993, 12, 21, 12, 0, 0, 0}; }
  std::chrono::milliseconds Monotonic() const override { return {}; }
  void Sleep(std::chrono::milliseconds) override {}
};

// The script has run out: the run ends.
class EndingWaiter : public platform::InputWaiter {
 public:
  void Wait(std::chrono::milliseconds) override { throw 0; }
};

void WriteFlags(const std::filesystem::path& path, long count, long targetAt) {
  std::ofstream out(path, std::ios::binary);
  const std::string rule(79, '-');
  for (long i = 0; i < count; ++i) {
    const std::string name = i == targetAt ? "Target Caller" : "Caller Number " + std::to_string(i);
    out << rule << "\r\n"
        << name << "\r\nFlag Was Created On: 12-21-1993 At: 12:00:00.\r\n"
        << "C:\\REG\\KEY" << i % 1000 << ".ZIP\r\nA Comment For This Caller\r\n";
  }
}

// One run in its own process, so that its peak memory is its own.
void Measure(const char* what, long flags, long targetAt, std::vector<std::string> lines,
             int operation) {
  char pattern[] = "/tmp/dalwick-bench-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  WriteFlags(dir / "DALWICK.DAT", flags, targetAt);
  const auto bytes = std::filesystem::file_size(dir / "DALWICK.DAT");
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    std::filesystem::current_path(dir);
    platform::FileNames names;
    platform::CellScreen screen;
    InstantClock clock;
    harness::TimedKeyboard keyboard(std::move(lines));
    EndingWaiter waiter;
    manager::SeededRandom random(1);
    manager::Video video(screen, clock, random);
    manager::ManagerConsole console(screen, keyboard, waiter, clock);
    manager::DosDisk disk(names);
    manager::ManagerParts parts{video, console, disk};
    const auto start = Clock::now();
    try {
      if (operation == 0) manager::ReviewFlags(parts);
      if (operation == 1) manager::SearchFlags(parts);
      if (operation == 2) manager::PurgeFlags(parts);
    } catch (int) {
    }
    const auto end = Clock::now();
    const double first =
        keyboard.firstPrompt
            ? std::chrono::duration<double, std::milli>(*keyboard.firstPrompt - start).count()
            : -1;
    std::printf("%-34s %9ld flags %8.1f MB  first shown %9.2f ms  whole run %9.2f ms", what, flags,
                static_cast<double>(bytes) / 1e6, first,
                std::chrono::duration<double, std::milli>(end - start).count());
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  std::printf("  peak memory %7.1f MB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  std::filesystem::remove_all(dir);
}

// A clock that only adds up what the effects would sleep.
class SummingClock : public InstantClock {
 public:
  void Sleep(std::chrono::milliseconds duration) override { slept += duration; }
  std::chrono::milliseconds slept{0};
};

// Enter, ten times, each no sooner than `pace` after the one before: the
// first answers the first flag, each further one comes `pace` into the
// dissolve that the answer before started.
class PacedKeyboard : public platform::Keyboard {
 public:
  explicit PacedKeyboard(std::chrono::milliseconds pace) : pace_(pace) {}
  std::string ReadKey() override {
    const auto now = Clock::now();
    if (given == 10 || (given > 0 && now - last < pace_)) return {};
    if (given == 0) first = now;
    last = now;
    ++given;
    return "\r";
  }
  int WaitHandle() const override { return -1; }
  int given = 0;
  Clock::time_point first, last;

 private:
  std::chrono::milliseconds pace_;
};

// Waits a millisecond at most, then gives up once all ten keys are given.
class ShortWaiter : public platform::InputWaiter {
 public:
  explicit ShortWaiter(const PacedKeyboard& keyboard) : keyboard_(keyboard) {}
  void Wait(std::chrono::milliseconds limit) override {
    if (keyboard_.given == 10 && limit.count() >= 500) throw 0;  // back at an entry: done
    std::this_thread::sleep_for(std::min(limit, std::chrono::milliseconds(1)));
  }

 private:
  const PacedKeyboard& keyboard_;
};

void MeasureHurriedReview() {
  char pattern[] = "/tmp/dalwick-bench-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  WriteFlags(dir / "DALWICK.DAT", 10, -1);
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  platform::FileNames names;
  manager::DosDisk disk(names);
  {
    // No key: what the effects of the nine dissolves, the ten flags and their prompts sleep.
    platform::CellScreen screen;
    SummingClock clock;
    harness::TimedKeyboard keyboard(std::vector<std::string>(10, ""));
    EndingWaiter waiter;
    manager::SeededRandom random(1);
    manager::Video video(screen, clock, random);
    manager::ManagerConsole console(screen, keyboard, waiter, clock);
    manager::ManagerParts parts{video, console, disk};
    try {
      manager::ReviewFlags(parts);
    } catch (int) {
    }
    std::printf("review of 10 flags, no key: the effects sleep %8.1f ms\n",
                static_cast<double>(clock.slept.count()));
  }
  for (const auto pace : {std::chrono::milliseconds(20), std::chrono::milliseconds(100)}) {
    platform::CellScreen screen;
    platform::SystemClock clock;
    PacedKeyboard keys(pace);
    ShortWaiter waiter(keys);
    manager::TypeAhead typeAhead(keys, waiter);
    manager::SeededRandom random(1);
    manager::Video video(screen, clock, random);
    video.WatchKeys(typeAhead);
    manager::ManagerConsole console(screen, typeAhead, waiter, clock);
    manager::ManagerParts parts{video, console, disk};
    try {
      manager::ReviewFlags(parts);
    } catch (int) {
    }
    std::printf(
        "review of 10 flags, Enter %3lld ms into each dissolve: first answer to last %8.1f ms\n",
        static_cast<long long>(pace.count()),
        std::chrono::duration<double, std::milli>(keys.last - keys.first).count());
  }
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(dir);
}

}  // namespace

int main() {
  MeasureHurriedReview();
  std::printf("dalwadd review and search, fake clock (screen effects take no time)\n");
  for (long flags : {10000L, 100000L, 400000L}) {
    Measure("review, first flag shown", flags, -1, {"", "q"}, 0);
    Measure("search, match is the first flag", flags, 0, {"target", "y"}, 1);
    Measure("search, match is the middle flag", flags, flags / 2, {"target", "y"}, 1);
    Measure("search, match is the last flag", flags, flags - 1, {"target", "y"}, 1);
    Measure("search, no match (whole file)", flags, -1, {"nobody"}, 1);
  }
  // A purge answering every flag (every other one eliminated): the kept flags
  // are streamed to the new file, so memory stays flat here too.
  for (long flags : {10000L, 100000L}) {
    std::vector<std::string> answers;
    for (long i = 0; i <= flags; ++i) answers.push_back(i % 2 ? "x" : "");
    Measure("purge, every flag answered", flags, -1, answers, 2);
  }
  return 0;
}

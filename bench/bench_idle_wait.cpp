// How much CPU a door costs while it waits at a prompt: the input loop's
// passes over the caller's line (a pty) and the sysop's keyboard (a second
// pty), asleep in the poll waiter between passes, measured from the kernel's
// own accounting beside the wall time.
//
//   bench_idle_wait [seconds=10] [limit_ms=100]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/base/environment.h"
#include "platform/keys/keyboard.h"
#include "platform/line/poll_waiter.h"
#include "platform/line/port_line.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace dalwick::platform;

struct Usage {
  long long runNs = 0;       // time on a CPU
  long long timeslices = 0;  // times the thread was put on a CPU
  long long voluntary = 0;   // times it went to sleep of its own accord
  Clock::time_point at;
};

Usage Measure() {
  Usage usage;
  usage.at = Clock::now();
  std::ifstream schedstat("/proc/thread-self/schedstat");
  long long waitNs = 0;
  schedstat >> usage.runNs >> waitNs >> usage.timeslices;
  std::ifstream status("/proc/thread-self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
      usage.voluntary = std::stoll(line.substr(line.find(':') + 1));
    }
  }
  return usage;
}

// A pty whose master stays with the bench; the slave is what the door opens.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      std::perror("pty");
      std::exit(1);
    }
    slave = ptsname(master);
  }
};

// The sysop's keyboard on a pty: read without waiting, as the loop reads it.
class PtyKeyboard : public Keyboard {
 public:
  explicit PtyKeyboard(const std::string& path)
      : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}
  ~PtyKeyboard() override { close(fd_); }
  std::string ReadKey() override {
    char c;
    return read(fd_, &c, 1) == 1 ? std::string(1, c) : std::string();
  }
  int WaitHandle() const override { return fd_; }

 private:
  int fd_;
};

void Report(const char* phase, const Usage& a, const Usage& b, long long passes) {
  const double wall = std::chrono::duration<double>(b.at - a.at).count();
  const double cpu = (b.runNs - a.runNs) / 1e9;
  std::printf(
      "%-26s wall %6.2f s  cpu %8.3f ms  %7.4f %% of one core  %6.2f wakeups/s"
      "  (%lld timeslices, %lld passes)\n",
      phase, wall, cpu * 1e3, 100.0 * cpu / wall, (b.voluntary - a.voluntary) / wall,
      b.timeslices - a.timeslices, passes);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  const std::chrono::milliseconds limit(argc > 2 ? std::atoi(argv[2]) : 100);

  Pty caller, sysop;
  MapEnvironment env({{"DALWICK_LINE", caller.slave}});
  PortLine line;
  if (const std::string why = line.Open(ChooseLine(ReadLineSettings(env), {}), {}); !why.empty()) {
    std::fprintf(stderr, "cannot open %s: %s\n", caller.slave.c_str(), why.c_str());
    return 1;
  }
  PtyKeyboard keyboard(sysop.slave);
  PollWaiter waiter(line, keyboard);

  // One pass of the input loop: carrier, the caller's key, the sysop's key, then sleep.
  auto runFor = [&](std::chrono::duration<double> length) {
    long long passes = 0;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(length);
    while (Clock::now() < end) {
      line.CarrierLost();
      line.ReadChar();
      keyboard.ReadKey();
      waiter.Wait(limit);
      ++passes;
    }
    return passes;
  };

  std::printf("input loop idle on a pty line and a pty keyboard, %lld ms per wait\n",
              static_cast<long long>(limit.count()));
  Usage before = Measure();
  long long passes = runFor(std::chrono::duration<double>(seconds));
  Usage after = Measure();
  Report("waiting at a prompt", before, after, passes);

  // The caller hangs up and the loop (wrongly) keeps going: it must still sleep.
  close(caller.master);
  before = Measure();
  passes = runFor(std::chrono::duration<double>(seconds / 2));
  after = Measure();
  Report("after the caller hung up", before, after, passes);
  std::printf("carrier lost: %d\n", line.CarrierLost());
  return 0;
}

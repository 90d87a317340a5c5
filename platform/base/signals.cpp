// The programs' signal handlers, their cleanups and the door's ending signal.
#include "platform/base/signals.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>

namespace dalwick::platform {
namespace {

// The signals the handler takes: the three a visit may survive or end by,
// then those that end any program.
constexpr int kHandled[] = {SIGHUP,  SIGTERM, SIGINT, SIGQUIT, SIGSEGV,
                            SIGABRT, SIGBUS,  SIGFPE, SIGILL};
constexpr int kHandledCount = sizeof(kHandled) / sizeof(kHandled[0]);

// Written once at installation, read by the handler.
struct sigaction gPrevious[kHandledCount];
bool gInstalled[kHandledCount] = {};
SignalEndings gEndings = SignalEndings::kEndTheProgram;
int gWakeFd = -1;

std::atomic<int> gEnding{0};
std::atomic<void (*)()> gCleanups[8] = {};

void RunCleanups() {
  for (std::atomic<void (*)()>& slot : gCleanups) {
    if (void (*cleanup)() = slot.load()) cleanup();
  }
}

// The cleanups, then the signal's previous action (usually the end of the
// process): the signal is raised again and stays pending until this handler
// returns, as the handler's own signal is blocked meanwhile.
void EndByTheSignal(int signal) {
  RunCleanups();
  for (int i = 0; i < kHandledCount; ++i) {
    if (kHandled[i] == signal && gInstalled[i]) {
      sigaction(signal, &gPrevious[i], nullptr);
      gInstalled[i] = false;
    }
  }
  raise(signal);
}

void OnSignal(int signal) {
  const int savedErrno = errno;
  if (gEndings == SignalEndings::kEndTheVisit) {
    // The line reports the hang-up itself; the drop file is still written back.
    if (signal == SIGHUP) {
      errno = savedErrno;
      return;
    }
    int none = 0;
    if ((signal == SIGTERM || signal == SIGINT) && gEnding.compare_exchange_strong(none, signal)) {
      const std::uint64_t one = 1;
      (void)!write(gWakeFd, &one, sizeof one);
      errno = savedErrno;
      return;
    }
  }
  EndByTheSignal(signal);
  errno = savedErrno;
}

void Ignore(int signal) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(signal, &ignore, nullptr);
}

}  // namespace

void IgnoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] { Ignore(SIGPIPE); });
}

void InstallProgramSignals(SignalEndings endings) {
  static std::once_flag once;
  std::call_once(once, [endings] {
    IgnoreBrokenPipes();
    Ignore(SIGXFSZ);
    gEndings = endings;
    if (endings == SignalEndings::kEndTheVisit) gWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    sigset_t unblock;
    sigemptyset(&unblock);
    for (int i = 0; i < kHandledCount; ++i) {
      struct sigaction current {};
      sigaction(kHandled[i], nullptr, &current);
      if (current.sa_handler == SIG_IGN) continue;
      struct sigaction ours {};
      ours.sa_handler = OnSignal;
      sigemptyset(&ours.sa_mask);
      // Reads and writes go on across a signal; the waits watch
      // EndingSignalHandle instead.
      ours.sa_flags = SA_RESTART;
      if (sigaction(kHandled[i], &ours, &gPrevious[i]) == 0) gInstalled[i] = true;
      sigaddset(&unblock, kHandled[i]);
    }
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  });
}

void AtSignalEnd(void (*cleanup)()) {
  for (std::atomic<void (*)()>& slot : gCleanups) {
    if (slot.load() == cleanup) return;
  }
  for (std::atomic<void (*)()>& slot : gCleanups) {
    void (*empty)() = nullptr;
    if (slot.compare_exchange_strong(empty, cleanup)) return;
  }
}

int EndingSignal() {
  return gEnding.load();
}

int EndingSignalHandle() {
  return gWakeFd;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGHUP:
      return "SIGHUP";
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGQUIT:
      return "SIGQUIT";
    default:
      return "a signal";
  }
}

}  // namespace dalwick::platform

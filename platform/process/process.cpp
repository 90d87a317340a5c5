// Running another program without a shell: the protocol driver, the shell.
#include "platform/process/process.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/base/unique_fd.h"

extern char** environ;

namespace dalwick::platform {
namespace {

// A program expects blocking standard input and output; the line's own mode
// is put back when the program ends.
class BlockingWhileRunning {
 public:
  explicit BlockingWhileRunning(ChildHandles io) {
    for (int fd : {io.in, io.out}) {
      if (fd < 0 || (count_ > 0 && saved_[0].fd == fd)) continue;
      const int flags = fcntl(fd, F_GETFL);
      if (flags < 0 || !(flags & O_NONBLOCK)) continue;
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
      saved_[count_++] = {fd, flags};
    }
  }
  ~BlockingWhileRunning() {
    for (int i = 0; i < count_; ++i) fcntl(saved_[i].fd, F_SETFL, saved_[i].flags);
  }
  BlockingWhileRunning(const BlockingWhileRunning&) = delete;
  BlockingWhileRunning& operator=(const BlockingWhileRunning&) = delete;

 private:
  struct Saved {
    int fd = -1;
    int flags = 0;
  };
  std::array<Saved, 2> saved_{};
  int count_ = 0;
};

// What a driver's child does beyond a plain program's.
struct DriverSetup {
  pid_t parent = 0;
  char* const* envp = nullptr;
};

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(char* const* argv, ChildHandles io, int reportFd,
                            const DriverSetup* driver = nullptr) {
  if (driver != nullptr) {
    // A group of its own, so a hang-up ends the driver and all it started;
    // and it ends with the door, however the door ends.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != driver->parent) _exit(127);
  }
  // Copies above 2 first, so that dup2 onto 0 cannot overwrite the other handle.
  const int in = io.in >= 0 ? fcntl(io.in, F_DUPFD, 3) : -1;
  const int out = io.out >= 0 ? fcntl(io.out, F_DUPFD, 3) : -1;
  const int err = io.err >= 0 ? fcntl(io.err, F_DUPFD, 3) : -1;
  if ((io.in >= 0 && (in < 0 || dup2(in, 0) < 0)) ||
      (io.out >= 0 && (out < 0 || dup2(out, 1) < 0)) ||
      (io.err >= 0 && (err < 0 || dup2(err, 2) < 0))) {
    const int error = errno;
    (void)!write(reportFd, &error, sizeof error);
    _exit(127);
  }
  if (in > 2) close(in);
  if (out > 2) close(out);
  if (err > 2) close(err);
  if (io.terminal >= 0) {
    // Out of the door's group into its own, then the terminal's foreground
    // (SIGTTOU held off: until then this is a background group).
    setpgid(0, 0);
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    tcsetpgrp(io.terminal, getpid());
  }
  // The door ignores SIGPIPE and SIGXFSZ and may block signals; the program
  // starts clean.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
  sigaction(SIGXFSZ, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (driver != nullptr) {
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    execvpe(argv[0], argv, driver->envp);
  } else {
    execvp(argv[0], argv);
  }
  const int error = errno;
  (void)!write(reportFd, &error, sizeof error);
  _exit(127);
}

std::vector<char*> ArgvOf(const std::vector<std::string>& words) {
  std::vector<char*> args;
  args.reserve(words.size() + 1);
  for (const auto& word : words) args.push_back(const_cast<char*>(word.c_str()));
  args.push_back(nullptr);
  return args;
}

int StatusOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The signals that end the door, held while a driver runs so that the
// driver's group is ended before the door goes.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGQUIT};

// The ending signals held from here until Release, or the end of the scope
// when an exception leaves it.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigemptyset(&signals_);
    for (int sig : kEndingSignals) sigaddset(&signals_, sig);
    sigprocmask(SIG_BLOCK, &signals_, &previous_);
  }
  ~EndingSignalsHeld() { Release(); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  const sigset_t& signals() const { return signals_; }
  void Release() {
    if (released_) return;
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
    released_ = true;
  }

 private:
  sigset_t signals_{};
  sigset_t previous_{};
  bool released_ = false;
};

// A driver's process group while it runs: ended and collected on every way
// out of the run, an exception included.
class DriverGroup {
 public:
  explicit DriverGroup(pid_t leader) : leader_(leader) {
    pidFd_.Reset(static_cast<int>(syscall(SYS_pidfd_open, leader, 0)));
  }
  ~DriverGroup() {
    End(SIGKILL);
    Collect(true);
  }
  DriverGroup(const DriverGroup&) = delete;
  DriverGroup& operator=(const DriverGroup&) = delete;

  /// Readable once the leader has ended.
  int exitHandle() const { return pidFd_.get(); }
  void End(int signal) {
    if (!status_) kill(-leader_, signal);
  }
  /// The leader's status once it has ended. What the leader left of its
  /// group (a sender it started) is killed before the leader is collected.
  std::optional<int> Collect(bool wait) {
    if (status_) return status_;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(leader_), &info,
               WEXITED | WNOWAIT | (wait ? 0 : WNOHANG)) != 0 ||
        info.si_pid == 0) {
      return std::nullopt;
    }
    kill(-leader_, SIGKILL);
    int status = 0;
    while (waitpid(leader_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = StatusOf(status);
    return status_;
  }

 private:
  pid_t leader_;
  UniqueFd pidFd_;
  std::optional<int> status_;
};

// Splits the driver's error output into lines for the caller of RunDriver.
class LineSplitter {
 public:
  explicit LineSplitter(const std::function<void(std::string_view)>& onLine) : onLine_(onLine) {}
  void Feed(std::string_view bytes) {
    for (char c : bytes) {
      if (c == '\n') {
        Flush();
      } else if (pending_.size() < 4096) {
        pending_ += c;
      }
    }
  }
  void Flush() {
    if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
    if (!pending_.empty() && onLine_) onLine_(pending_);
    pending_.clear();
  }

 private:
  const std::function<void(std::string_view)>& onLine_;
  std::string pending_;
};

// Gives the terminal's foreground back to the group that had it.
void TerminalTo(int terminal, pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(terminal, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

// A program that cannot be started (not found, not executable, no process
// left) gives -1; the child that failed to exec ends with 127 unseen.
int PosixProcessRunner::Run(const std::vector<std::string>& argv, ChildHandles io) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args = ArgvOf(argv);

  // The child reports a failed exec through this pipe; a good exec closes it.
  std::optional<PipeEnds> report = MakePipe(O_CLOEXEC);
  if (!report) return -1;

  BlockingWhileRunning blocking(io);
  const pid_t foreground = io.terminal >= 0 ? tcgetpgrp(io.terminal) : -1;
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) ExecChild(args.data(), io, report->write.get());
  // Also here, so that the group exists whichever side runs first.
  if (io.terminal >= 0) setpgid(child, child);
  report->write.Reset();

  int execError = 0;
  ssize_t got;
  do {
    got = read(report->read.get(), &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  report.reset();

  int status = 0;
  pid_t waited;
  for (;;) {
    waited = waitpid(child, &status, io.terminal >= 0 ? WUNTRACED : 0);
    if (waited < 0 && errno == EINTR) continue;
    // A program on a terminal of its own that stops (Ctrl-Z where nothing
    // catches it) would leave the door waiting for ever: it goes on.
    if (waited == child && WIFSTOPPED(status)) {
      kill(-child, SIGCONT);
      continue;
    }
    break;
  }
  if (foreground > 0) TerminalTo(io.terminal, foreground);
  if (waited < 0 || got > 0) return -1;
  return StatusOf(status);
}

DriverOutcome PosixProcessRunner::RunDriver(const DriverRun& run) {
  using Clock = std::chrono::steady_clock;
  DriverOutcome outcome;
  if (run.argv.empty() || run.argv[0].empty()) {
    outcome.startError = ENOENT;
    return outcome;
  }
  std::vector<char*> args = ArgvOf(run.argv);
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  environment.insert(environment.end(), run.environment.begin(), run.environment.end());
  std::vector<char*> envp = ArgvOf(environment);

  std::optional<PipeEnds> report = MakePipe(O_CLOEXEC);
  std::optional<PipeEnds> errors = report ? MakePipe(O_CLOEXEC | O_NONBLOCK) : std::nullopt;
  if (!errors) {
    outcome.startError = errno;
    return outcome;
  }
  // The child's end of the error pipe blocks like any standard error.
  fcntl(errors->write.get(), F_SETFL, 0);

  EndingSignalsHeld held;
  const UniqueFd signalFd(signalfd(-1, &held.signals(), SFD_CLOEXEC | SFD_NONBLOCK));

  BlockingWhileRunning blocking(run.io);
  const DriverSetup setup{.parent = getpid(), .envp = envp.data()};
  ChildHandles io = run.io;
  io.err = errors->write.get();
  // A line that is the door's controlling terminal (stdio on a BBS's pty):
  // the driver's group must be its foreground, or the terminal stops it
  // (SIGTTIN, SIGTTOU) the moment it reads or sets modes.
  const bool lineIsTerminal = run.io.in >= 0 && tcgetpgrp(run.io.in) == getpgrp();
  const pid_t foreground = lineIsTerminal ? getpgrp() : -1;
  io.terminal = lineIsTerminal ? run.io.in : -1;
  const pid_t child = fork();
  if (child == 0) ExecChild(args.data(), io, report->write.get(), &setup);
  const int forkError = errno;
  report->write.Reset();
  errors->write.Reset();
  int endingSignal = 0;
  if (child < 0) {
    outcome.startError = forkError;
  } else {
    setpgid(child, child);
    int execError = 0;
    ssize_t got;
    do {
      got = read(report->read.get(), &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);

    // Given back on every way out, after the group has been ended.
    struct ForegroundBack {
      int terminal;
      pid_t group;
      ~ForegroundBack() {
        if (group > 0) TerminalTo(terminal, group);
      }
    } foregroundBack{run.io.in, foreground};
    DriverGroup group(child);
    LineSplitter lines(run.onErrorLine);
    std::optional<Clock::time_point> endedAt;  // when the group was told to end
    std::optional<Clock::time_point> lastLine;
    bool watchLine = run.io.in >= 0;
    bool errorsOpen = true;
    for (;;) {
      if (group.Collect(false)) break;
      const Clock::time_point now = Clock::now();
      int timeout = 1000;
      if (endedAt) timeout = 100;
      // The door's own quiet moment: what the side work holds goes now.
      if (run.serve != nullptr && run.serve->WorkWaiting()) run.serve->Quiet();
      pollfd fds[5] = {{group.exitHandle(), POLLIN, 0},
                       {errorsOpen ? errors->read.get() : -1, POLLIN, 0},
                       {watchLine && !endedAt ? run.io.in : -1, POLLRDHUP, 0},
                       {signalFd.get(), POLLIN, 0},
                       {run.serve != nullptr ? run.serve->WaitHandle() : -1, POLLIN, 0}};
      if (poll(fds, 5, timeout) < 0 && errno != EINTR) break;
      if (fds[4].revents != 0) run.serve->Service();
      if (fds[1].revents != 0) {
        char buffer[4096];
        const ssize_t n = read(errors->read.get(), buffer, sizeof buffer);
        if (n > 0) {
          lines.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
          lastLine = Clock::now();
        } else if (n == 0 || errno != EAGAIN) {
          errorsOpen = false;
        }
      }
      if (fds[2].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL)) {
        // Told once: a hung-up descriptor stays ready for ever.
        watchLine = false;
        outcome.hungUp = true;
      }
      if (fds[3].revents & POLLIN) {
        signalfd_siginfo info{};
        if (read(signalFd.get(), &info, sizeof info) == sizeof info) {
          endingSignal = static_cast<int>(info.ssi_signo);
        }
      }
      if (!endedAt && run.silenceLimit.count() > 0 && lastLine &&
          now - *lastLine >= run.silenceLimit) {
        outcome.silent = true;
      }
      if (!endedAt && (outcome.hungUp || outcome.silent || endingSignal != 0)) {
        group.End(SIGTERM);
        endedAt = Clock::now();
      } else if (endedAt && Clock::now() - *endedAt >= std::chrono::milliseconds(500)) {
        group.End(SIGKILL);
      }
    }
    outcome.status = group.Collect(true).value_or(-1);
    // What the driver said last, before it ended.
    if (errorsOpen) {
      char buffer[4096];
      ssize_t n;
      while ((n = read(errors->read.get(), buffer, sizeof buffer)) > 0) {
        lines.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
      }
    }
    lines.Flush();
    if (got > 0) {
      outcome.status = -1;
      outcome.startError = execError;
    }
  }
  held.Release();
  // The door's own end goes on now that no driver is left behind.
  if (endingSignal != 0) raise(endingSignal);
  return outcome;
}

}  // namespace dalwick::platform

// Running another program without a shell: the protocol driver, the shell.
#include "platform/process.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void ExecChild(char* const* argv, ChildHandles io, int reportFd) {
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
  // The door ignores SIGPIPE and may block signals; the program starts clean.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvp(argv[0], argv);
  const int error = errno;
  (void)!write(reportFd, &error, sizeof error);
  _exit(127);
}

}  // namespace

// A program that cannot be started (not found, not executable, no process
// left) gives -1; the child that failed to exec ends with 127 unseen.
int PosixProcessRunner::Run(const std::vector<std::string>& argv, ChildHandles io) {
  if (argv.empty() || argv[0].empty()) return -1;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  // The child reports a failed exec through this pipe; a good exec closes it.
  std::array<int, 2> report{};
  if (pipe2(report.data(), O_CLOEXEC) != 0) return -1;

  BlockingWhileRunning blocking(io);
  const pid_t child = fork();
  if (child < 0) {
    close(report[0]);
    close(report[1]);
    return -1;
  }
  if (child == 0) ExecChild(args.data(), io, report[1]);
  close(report[1]);

  int execError = 0;
  ssize_t got;
  do {
    got = read(report[0], &execError, sizeof execError);
  } while (got < 0 && errno == EINTR);
  close(report[0]);

  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0 || got > 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace dalwick::platform

// Starting, collecting and ending the lrzsz sender.
#include "driver/sender_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/process/transfer_progress.h"

namespace dalwick::driver {
namespace {

constexpr auto kGrace = std::chrono::seconds(1);

// In the child, between fork and exec.
[[noreturn]] void ExecSender(const SenderStart& start, pid_t parent, int errorIn) {
  // A sender left behind by an adapter that was killed would hold the line.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);
  if (start.input != 0) dup2(start.input, 0);
  dup2(errorIn, 2);
  if (start.file >= 0) fcntl(start.file, F_SETFD, 0);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGCHLD}) {
    sigaction(sig, &action, nullptr);
  }
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  // "--" first: a file whose name starts with "-" is still a file.
  char verbose[] = "-vv";
  char quiet[] = "-q";
  char endOfOptions[] = "--";
  char* args[] = {const_cast<char*>(start.program), start.verbose ? verbose : quiet, endOfOptions,
                  const_cast<char*>(start.path.c_str()), nullptr};
  execvp(start.program, args);
  std::fprintf(stderr, "dszlrz: cannot run %s: %s\n", start.program, std::strerror(errno));
  // No sender: the caller's receiver, if it has started, is told to give up.
  (void)!write(1, platform::kCancelReceiver.data(), platform::kCancelReceiver.size());
  _exit(127);
}

}  // namespace

SenderProcess::SenderProcess(const SenderStart& start) {
  std::optional<platform::PipeEnds> errors = platform::MakePipe(O_CLOEXEC);
  if (!errors) {
    std::fprintf(stderr, "dszlrz: cannot start %s: %s\n", start.program, std::strerror(errno));
    return;
  }
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ == 0) ExecSender(start, parent, errors->write.get());
  const int forkError = errno;
  errors->write.Reset();
  if (pid_ < 0) {
    std::fprintf(stderr, "dszlrz: cannot start %s: %s\n", start.program, std::strerror(forkError));
    return;
  }
  errorOut_ = std::move(errors->read);
  // Read a few times a second, not at every block the sender reports: room
  // for what it says meanwhile.
  fcntl(errorOut_.get(), F_SETFL, O_NONBLOCK);
  fcntl(errorOut_.get(), F_SETPIPE_SZ, 1 << 20);
}

SenderProcess::~SenderProcess() {
  CloseErrorOutput();
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    killed_ = true;
    Reap();
  }
}

void SenderProcess::CloseErrorOutput() {
  errorOut_.Reset();
}

bool SenderProcess::Reap() {
  if (status_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, killed_ ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return false;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return true;
}

void SenderProcess::Stop() {
  if (pid_ <= 0 || status_ || stopAt_) return;
  kill(pid_, SIGTERM);
  stopAt_ = std::chrono::steady_clock::now();
}

void SenderProcess::Escalate(std::chrono::steady_clock::time_point now) {
  if (!stopAt_ || status_ || killed_ || now - *stopAt_ < kGrace) return;
  kill(pid_, SIGKILL);
  killed_ = true;
}

std::optional<std::chrono::steady_clock::time_point> SenderProcess::EscalateAt() const {
  if (!stopAt_ || status_ || killed_) return std::nullopt;
  return *stopAt_ + kGrace;
}

}  // namespace dalwick::driver

// A program started for a test with chosen descriptors.
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

namespace dalwick::testing {

Child::Child(const std::vector<std::string>& argv, const std::vector<std::string>& env,
             const std::filesystem::path& cwd, const std::vector<std::pair<int, int>>& fds,
             bool controllingTerminal) {
  // The numbers the child keeps above 2, in order (made before the fork).
  std::vector<int> kept;
  for (const auto& [from, to] : fds) {
    if (to > 2) kept.push_back(to);
  }
  std::sort(kept.begin(), kept.end());
  // Copies go above every number given, so that no dup2 overwrites one still
  // to be put in place.
  const int above = std::max(20, kept.empty() ? 0 : kept.back() + 1);
  pid_ = fork();
  if (pid_ != 0) return;
  setsid();
  if (chdir(cwd.c_str()) != 0) _exit(126);
  const int devNull = open("/dev/null", O_RDWR);
  std::vector<int> copies;
  for (const auto& [from, to] : fds) copies.push_back(fcntl(from, F_DUPFD, above));
  for (int fd : {0, 1, 2}) dup2(devNull, fd);
  for (std::size_t i = 0; i < fds.size(); ++i) dup2(copies[i], fds[i].second);
  // Only the numbers given stay open (the copies, /dev/null and whatever the
  // test process holds without close-on-exec go), as a BBS starts a door.
  unsigned next = 3;
  for (int fd : kept) {
    if (static_cast<unsigned>(fd) > next) close_range(next, static_cast<unsigned>(fd) - 1, 0);
    next = static_cast<unsigned>(fd) + 1;
  }
  close_range(next, ~0U, 0);
  if (controllingTerminal && ioctl(0, TIOCSCTTY, 0) != 0) _exit(125);
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  args.push_back(nullptr);
  envp.push_back(nullptr);
  execvpe(args[0], args.data(), envp.data());
  _exit(127);
}

Child::~Child() {
  // A failed fork leaves -1 here, and kill(-1) would signal every process it may reach.
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> Child::Wait(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!status_) {
    int status = 0;
    const pid_t got = waitpid(pid_, &status, WNOHANG);
    if (got == pid_) {
      // Exit code 3 gives 3, SIGKILL gives 128 + 9 = 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return status_;
}

}  // namespace dalwick::testing

// What a running program is doing, read from /proc.
#include "tests/support/process_state.h"

#include <sys/syscall.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace dalwick::testing {
namespace {

// The process's state letter from /proc/PID/stat ('R', 'S', ...), or 0.
char StateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks; the state follows it.
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() ? text[close + 2] : 0;
}

bool IsInputWait(long call) {
  switch (call) {
#ifdef SYS_poll
    case SYS_poll:
#endif
#ifdef SYS_select
    case SYS_select:
#endif
#ifdef SYS_epoll_wait
    case SYS_epoll_wait:
#endif
    case SYS_ppoll:
    case SYS_pselect6:
    case SYS_epoll_pwait:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool WaitsForInput(pid_t pid) {
  if (StateOf(pid) != 'S') return false;
  // /proc/PID/syscall: the number of the call the process sleeps in, or
  // "running"; unreadable without the right to trace the process.
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  if (!(in >> first)) return true;
  std::istringstream number(first);
  long call = -1;
  return number >> call && IsInputWait(call);
}

int OpenDescriptors() {
  // The iterator's own descriptor is counted every time, so counts compare.
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                        std::filesystem::directory_iterator{}));
}

}  // namespace dalwick::testing

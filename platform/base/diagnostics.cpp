// The programs' one-line messages: standard error, or the sysop's log.
#include "platform/base/diagnostics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/unique_fd.h"

namespace dalwick::platform {
namespace {

// One write per line, so that lines of other nodes sharing the log never mix.
void WriteLine(std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(STDERR_FILENO, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

class StandardErrorSink : public Diagnostics {
 public:
  void Say(std::string_view message) override {
    std::string line(message);
    line += '\n';
    WriteLine(line);
  }
};

}  // namespace

Diagnostics& StandardError() {
  static StandardErrorSink sink;
  return sink;
}

void MessageSink::Say(std::string_view message) {
  std::string line;
  if (Routed()) {
    const LocalTime now = clock_.Now();
    line = DateText(now) + " " + TimeText(now) + " ";
  }
  line.append(message);
  line += '\n';
  WriteLine(line);
}

void MessageSink::RouteToFile(const std::string& path, const std::string& why) {
  UniqueFd log(open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0664));
  file_ = path;
  why_ = why;
  if (!log) {
    why_ += "; it cannot be opened, so the messages are lost";
    log.Reset(open("/dev/null", O_WRONLY | O_CLOEXEC));
  }
  // Standard error stays open (on the log or /dev/null), never on the caller.
  if (log) dup2(log.get(), STDERR_FILENO);
}

std::string MessageSink::Destination() const {
  if (!Routed()) return "standard error";
  return file_ + " (" + why_ + ")";
}

}  // namespace dalwick::platform

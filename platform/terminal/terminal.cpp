// Opens the sysop's terminal and gives it back on every way out, signals included.
#include "platform/terminal/terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/base/signals.h"
#include "platform/base/unique_fd.h"
#include "platform/terminal/terminal_device.h"
#include "platform/terminal/terminal_screen.h"

namespace dalwick::platform {
namespace {

// The one open terminal, for the signal cleanup and the exit hook.
std::atomic<TerminalDevice*> gActive{nullptr};

void WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<std::size_t>(n);
  }
}

// Before a signal ends the process, with only async-signal-safe calls: the
// bytes endwin would send, and the modes the terminal had before the program
// took it.
void RestoreBeforeSignalEnd() {
  TerminalDevice* device = gActive.exchange(nullptr);
  if (device != nullptr && device->active) {
    WriteAll(device->outFd, device->restoreBytes.data(), device->restoreBytes.size());
    if (device->haveShellModes) tcsetattr(device->outFd, TCSANOW, &device->shellModes);
    device->active = false;
  }
}

void EndProgramModes(TerminalDevice& device) {
  if (!device.active) return;
  device.screen->EndProgramModes();
  device.active = false;
}

// std::exit skips main's destructors; this gives the terminal back then.
void RestoreAtExit() {
  if (TerminalDevice* device = gActive.exchange(nullptr)) EndProgramModes(*device);
}

// A stream on `fd` that owns it from then on; null (and `fd` still held) when fdopen fails.
UniqueFile AdoptAsStream(UniqueFd& fd, const char* mode) {
  UniqueFile stream(fdopen(fd.get(), mode));
  if (stream != nullptr) fd.Release();
  return stream;
}

// ESCDELAY, as curses programs read it (milliseconds), for slow links.
std::chrono::milliseconds EscDelay(const Environment& env) {
  const std::optional<std::string> text = env.Get("ESCDELAY");
  if (!text || text->empty() || text->size() > 4 ||
      text->find_first_not_of("0123456789") != std::string::npos) {
    return kEscDelay;
  }
  return std::chrono::milliseconds(std::min(std::stoi(*text), 1000));
}

}  // namespace

TerminalSession::TerminalSession(const Environment& env, bool useStdio, Diagnostics& messages)
    : TerminalSession(env,
                      ChooseSysopTerminal(env, {.callerOnStdio = useStdio, .localSession = true}),
                      messages) {}

TerminalSession::TerminalSession(const Environment& env, const TerminalChoice& choice,
                                 Diagnostics& messages) {
  const std::optional<std::string> type = env.Get("TERM");
  if (choice.kind == TerminalChoice::Kind::kNone || !type || type->empty() ||
      gActive.load() != nullptr) {
    return;
  }
  auto device = std::make_unique<TerminalDevice>();
  deviceName_ = choice.device;
  if (choice.kind == TerminalChoice::Kind::kStandardStreams) {
    device->in = stdin;
    device->out = stdout;
    device->inFd = STDIN_FILENO;
    device->outFd = STDOUT_FILENO;
  } else {
    UniqueFd tty(open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!tty) return;
    UniqueFd ttyIn(fcntl(tty.get(), F_DUPFD_CLOEXEC, 3));
    if (!ttyIn) return;
    device->ownedOut = AdoptAsStream(tty, "w");
    if (device->ownedOut == nullptr) return;
    device->ownedIn = AdoptAsStream(ttyIn, "r");
    if (device->ownedIn == nullptr) return;
    device->out = device->ownedOut.get();
    device->in = device->ownedIn.get();
    device->outFd = fileno(device->out);
    device->inFd = fileno(device->in);
  }
  // Only now, with a terminal to draw on, is the terminal library loaded.
  const TerminalModule module = LoadTerminalModule();
  if (module.open == nullptr) {
    messages.Say(std::string(program_invocation_short_name) +
                 ": the sysop's screen cannot be shown: " + module.failure);
    return;
  }
  // A program that has not installed its handlers gets them now.
  InstallProgramSignals();
  AtSignalEnd(RestoreBeforeSignalEnd);
  gActive.store(device.get());
  screen_.reset(module.open(*device, type->c_str()));
  if (screen_ == nullptr) {
    gActive.store(nullptr);
    return;
  }
  device->screen = screen_.get();
  static const bool atExitHooked = std::atexit(RestoreAtExit) == 0;
  (void)atExitHooked;
  device_ = std::move(device);
  keyboard_ = std::make_unique<TerminalKeyboard>(device_->inFd, EscDelay(env));
}

TerminalSession::~TerminalSession() {
  if (device_ == nullptr) return;
  gActive.store(nullptr);
  EndProgramModes(*device_);
  device_->screen = nullptr;
  screen_.reset();
  // The terminal's own streams close with the device; stdout stays open.
  if (device_->ownedOut == nullptr) std::fflush(device_->out);
}

platform::Renderer* TerminalSession::Renderer() {
  return device_ == nullptr ? nullptr : screen_.get();
}

platform::Keyboard& TerminalSession::Keyboard() {
  if (keyboard_ != nullptr) return *keyboard_;
  return noKeyboard_;
}

void TerminalSession::Suspend(bool clear) {
  if (device_ == nullptr) return;
  const bool wasActive = device_->active;
  EndProgramModes(*device_);
  if (clear && wasActive) {
    const std::string bytes = screen_->Capability("clear");
    WriteAll(device_->outFd, bytes.data(), bytes.size());
  }
}

void TerminalSession::Resume() {
  if (device_ == nullptr || released_ || device_->active) return;
  screen_->Resume();
  device_->active = true;
  device_->redrawAll = true;
  keyboard_->Discard();
  gActive.store(device_.get());
}

bool TerminalSession::IsOn(int fd) const {
  struct stat mine {
  }, theirs{};
  if (device_ == nullptr || fd < 0 || fstat(device_->inFd, &mine) != 0 || fstat(fd, &theirs) != 0 ||
      !S_ISCHR(theirs.st_mode)) {
    return false;
  }
  // Opened as /dev/tty, the terminal is known by the name the choice found.
  if (mine.st_rdev == makedev(5, 0) && stat(deviceName_.c_str(), &mine) != 0) return false;
  return mine.st_rdev == theirs.st_rdev;
}

void TerminalSession::Release() {
  if (device_ == nullptr || released_) return;
  released_ = true;
  gActive.store(nullptr);
  EndProgramModes(*device_);
  keyboard_->Release();
}

ChildHandles TerminalSession::Handles() const {
  if (device_ == nullptr || released_) return {};
  return {
      .in = device_->inFd, .out = device_->outFd, .err = device_->outFd, .terminal = device_->inFd};
}

}  // namespace dalwick::platform

// The caller's line on a serial device.
#include "platform/line/serial_line.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/base/unique_fd.h"
#include "platform/line/tty_modes.h"

namespace dalwick::platform {
namespace {

std::string ErrorText(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

}  // namespace

SerialLine::SerialLine(std::string devicePath) : devicePath_(std::move(devicePath)) {
  stream_.SetLineUpCheck([this] { return !DcdLow(); });
}

SerialLine::~SerialLine() {
  Release();
}

bool SerialLine::OpenDevice() {
  if (devicePath_.empty()) {
    failure_ = "no serial device for this port";
    return false;
  }
  // Non-blocking, so that the open does not wait for carrier.
  UniqueFd fd(open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    failure_ = ErrorText(devicePath_, errno);
    return false;
  }
  termios modes{};
  if (tcgetattr(fd.get(), &modes) != 0) {
    failure_ = ErrorText(devicePath_ + " is not a serial device", errno);
    return false;
  }
  fd_ = std::move(fd);
  originalModes_ = modes;
  reportsDcd_ = true;
  stream_.Attach(fd_.get(), fd_.get());
  return true;
}

int SerialLine::OpenPort(const PortSettings& settings) {
  failure_.clear();
  // The device stays open from the first open to Release, so that closing and
  // opening the port again loses nothing. One that has hung up meanwhile opens
  // as it would on a modem: the port is there, the carrier is not.
  bool ok = fd_ || OpenDevice();
  if (ok && !stream_.hungUp()) {
    termios modes{};
    // TCSANOW: what the caller typed stays in the input queue.
    ok = tcgetattr(fd_.get(), &modes) == 0;
    if (ok) {
      const termios raw = LineModes(modes, settings);
      ok = tcsetattr(fd_.get(), TCSANOW, &raw) == 0;
    }
    const int error = errno;
    if (!ok && stream_.CheckHangUp()) ok = true;
    if (!ok) failure_ = ErrorText(devicePath_, error);
  }
  open_ = true;
  failed_ = !ok;
  if (!settings.useFossil) return settings.ioWord;
  return ok ? kFossilSignature : 0;
}

void SerialLine::ClosePort() {
  // The device stays open (DTR up, input queued) until Release.
  open_ = false;
  failed_ = false;
}

void SerialLine::Release() {
  open_ = false;
  failed_ = false;
  if (!fd_) return;
  if (originalModes_) {
    termios modes = *originalModes_;
    modes.c_cflag &= ~HUPCL;
    tcsetattr(fd_.get(), TCSANOW, &modes);
  }
  stream_.Detach();
  fd_.Reset();
  originalModes_.reset();
}

bool SerialLine::DcdLow() {
  if (!fd_ || !reportsDcd_) return false;
  int bits = 0;
  if (ioctl(fd_.get(), TIOCMGET, &bits) == 0) return (bits & TIOCM_CAR) == 0;
  if (errno == ENOTTY || errno == EINVAL) {
    // A pty or a virtual port has no modem lines: carrier until it hangs up.
    reportsDcd_ = false;
    return false;
  }
  return errno != EINTR;
}

void SerialLine::SendString(std::string_view bytes) {
  if (!open_ || failed_ || DcdLow()) return;
  stream_.Send(bytes);
}

int SerialLine::CharAvailable() {
  if (!open_ || failed_) return 0;
  return stream_.HasInput() ? 1 : 0;
}

int SerialLine::ReadChar() {
  if (!open_ || failed_) return 0;
  const int byte = stream_.TakeByte();
  return byte < 0 ? 0 : byte;
}

void SerialLine::FlushInput() {
  if (!open_ || failed_) return;
  tcflush(fd_.get(), TCIFLUSH);
  stream_.DiscardInput();
}

int SerialLine::CarrierLost() {
  if (!open_) return 0;
  if (failed_) return 1;
  if (stream_.CheckHangUp()) return 1;
  return DcdLow() ? 1 : 0;
}

int SerialLine::WaitHandle() const {
  if (!open_ || failed_ || stream_.hungUp()) return -1;
  return fd_.get();
}

ChildHandles SerialLine::TransferHandles() const {
  return {fd_.get(), fd_.get()};
}

}  // namespace dalwick::platform

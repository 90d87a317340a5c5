// The caller's line on a serial device.
#include "platform/line/serial_line.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/base/unique_fd.h"
#include "platform/line/handle_kind.h"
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

std::string SerialLine::OpenDevice() {
  if (devicePath_.empty()) return "no serial device for this port";
  // Non-blocking, so that the open does not wait for carrier.
  UniqueFd fd(open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return DeviceOpenProblem(errno);
  if (std::string why = DeviceProblem(fd.get()); !why.empty()) return why;
  termios modes{};
  if (tcgetattr(fd.get(), &modes) != 0)
    return ErrorText(devicePath_ + " is not a serial device", errno);
  fd_ = std::move(fd);
  originalModes_ = modes;
  reportsDcd_ = true;
  stream_.Attach(fd_.get(), fd_.get());
  return "";
}

std::string SerialLine::Open(const LineModes& lineModes) {
  // The device stays open from the first open to Release, so that closing and
  // opening the port again loses nothing. One that has hung up meanwhile opens
  // as it would on a modem: the port is there, the carrier is not.
  std::string failure = fd_ ? "" : OpenDevice();
  if (failure.empty() && !stream_.hungUp()) {
    termios modes{};
    // TCSANOW: what the caller typed stays in the input queue.
    bool ok = tcgetattr(fd_.get(), &modes) == 0;
    if (ok) {
      const termios raw = RawModes(modes, lineModes);
      ok = tcsetattr(fd_.get(), TCSANOW, &raw) == 0;
    }
    const int error = errno;
    if (!ok && !stream_.CheckHangUp()) failure = ErrorText(devicePath_, error);
  }
  open_ = true;
  failed_ = !failure.empty();
  return failure;
}

void SerialLine::Close() {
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

bool SerialLine::CharAvailable() {
  return open_ && !failed_ && stream_.HasInput();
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

bool SerialLine::CarrierLost() {
  if (!open_) return false;
  return failed_ || stream_.CheckHangUp() || DcdLow();
}

int SerialLine::WaitHandle() const {
  if (!open_ || failed_ || stream_.hungUp()) return -1;
  return fd_.get();
}

ChildHandles SerialLine::TransferHandles() const {
  return {fd_.get(), fd_.get()};
}

std::unique_ptr<RawLine> MakeSerialLine(const LineChoice& choice) {
  return std::make_unique<SerialLine>(choice.device);
}

}  // namespace dalwick::platform

// The caller's line as the sysop set it up.
#include "platform/port_line.h"

#include <charconv>

#include "platform/fd_line.h"
#include "platform/null_line.h"
#include "platform/serial_line.h"

namespace dalwick::platform {
namespace {

// Also the highest index used in comDevices_, whose 16 slots leave [0] unused; raising it means
// enlarging that array.
constexpr int kMaxCom = 15;

// The digits must fill the whole text: "3" gives 3, while "", "3x", "-1" and a number too large
// for int give none.
std::optional<int> HandleNumber(std::string_view digits) {
  int value = -1;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || ec != std::errc{} || ptr != end || value < 0) return std::nullopt;
  return value;
}

}  // namespace

// The small numbers are tested first and cannot clash with the base addresses, the lowest of which
// is 0x2E8 (744).
int ComNumber(int port) {
  if (port >= 1 && port <= kMaxCom) return port;
  switch (port) {
    case 0x3F8:
      return 1;
    case 0x2F8:
      return 2;
    case 0x3E8:
      return 3;
    case 0x2E8:
      return 4;
    default:
      return 0;
  }
}

// Starting on a NullLine means the forwarding calls have an object to reach before the first
// OpenPort. A variable set to the empty string counts as unset.
PortLine::PortLine(const Environment& env) : inner_(std::make_unique<NullLine>()) {
  lineSetting_ = env.Get("DALWICK_LINE");
  if (lineSetting_ && lineSetting_->empty()) lineSetting_.reset();
  for (int n = 1; n <= kMaxCom; ++n) {
    auto device = env.Get("DALWICK_COM" + std::to_string(n));
    if (device && !device->empty()) comDevices_[n] = std::move(device);
  }
}

PortLine::~PortLine() = default;

// Opens nothing. With DALWICK_LINE set, the port number plays no part, not even port 0. A choice
// with an error keeps its kind but has an empty device or handles of -1.
LineChoice PortLine::Choose(int port) const {
  LineChoice choice;
  if (!lineSetting_) {
    if (port == 0) return choice;  // port 0: nothing to open
    choice.kind = LineChoice::Kind::kDevice;
    const int com = ComNumber(port);
    if (com == 0) {
      choice.error = "port " + std::to_string(port) + " is no COM port";
    } else {
      // Device names count from 0: port 0x2F8 is COM2, so /dev/ttyS1 unless DALWICK_COM2 names
      // another.
      choice.device = comDevices_[com] ? *comDevices_[com] : "/dev/ttyS" + std::to_string(com - 1);
    }
    return choice;
  }
  const std::string& setting = *lineSetting_;
  if (setting == "stdio") {
    choice.kind = LineChoice::Kind::kHandle;
    choice.in = 0;
    choice.out = 1;
  } else if (setting.starts_with("fd:")) {
    choice.kind = LineChoice::Kind::kHandle;
    if (auto fd = HandleNumber(std::string_view(setting).substr(3))) {
      choice.in = choice.out = *fd;
    } else {
      choice.error = "DALWICK_LINE=" + setting + " names no handle number";
    }
  } else {
    choice.kind = LineChoice::Kind::kDevice;
    choice.device = setting;
  }
  return choice;
}

// The line object is replaced only when some field of the choice differs, so reopening the same
// port reuses it.
int PortLine::OpenPort(const PortSettings& settings) {
  LineChoice choice = Choose(settings.port);
  if (!(choice == choice_)) {
    // A different line: let go of the old one before opening the new.
    inner_.reset();
    switch (choice.kind) {
      case LineChoice::Kind::kNone:
        inner_ = std::make_unique<NullLine>();
        break;
      case LineChoice::Kind::kDevice:
        inner_ = std::make_unique<SerialLine>(choice.device);
        break;
      case LineChoice::Kind::kHandle:
        inner_ = std::make_unique<FdLine>(choice.in, choice.out);
        break;
    }
    choice_ = std::move(choice);
  }
  const int answer = inner_->OpenPort(settings);
  // The reason from the choice comes first, since it names the setting or port at fault; the
  // line's own reason is used only without one.
  failure_ = choice_.error;
  if (failure_.empty()) failure_ = inner_->OpenFailure();
  return answer;
}

// Resetting the choice matters as much as dropping the line: otherwise the next OpenPort of the
// same port would find it unchanged and keep the NullLine.
void PortLine::Release() {
  inner_ = std::make_unique<NullLine>();
  choice_ = LineChoice{};
}

// Leaves inner_ and choice_ in place for a later OpenPort; Release is what drops them.
void PortLine::ClosePort() {
  inner_->ClosePort();
}
void PortLine::SendString(std::string_view bytes) {
  inner_->SendString(bytes);
}
int PortLine::CharAvailable() {
  return inner_->CharAvailable();
}
int PortLine::ReadChar() {
  return inner_->ReadChar();
}
void PortLine::FlushInput() {
  inner_->FlushInput();
}
int PortLine::CarrierLost() {
  return inner_->CarrierLost();
}
int PortLine::WaitHandle() const {
  return inner_->WaitHandle();
}
ChildHandles PortLine::TransferHandles() const {
  return inner_->TransferHandles();
}

std::unique_ptr<Line> MakeCallerLine(const Environment& env) {
  return std::make_unique<PortLine>(env);
}

}  // namespace dalwick::platform

// The caller's line as the sysop set it up.
#include "platform/line/port_line.h"

#include <charconv>

#include "platform/base/settings.h"
#include "platform/base/signals.h"
#include "platform/line/fd_line.h"
#include "platform/line/handle_kind.h"
#include "platform/line/null_line.h"
#include "platform/line/serial_line.h"
#include "platform/line/utf8_codec.h"

namespace dalwick::platform {
namespace {

constexpr int kMaxCom = 15;
// Input is taken through the filters this many bytes at a time at most, so a
// caller who floods the line cannot hold the door in one read.
constexpr int kPullLimit = 4096;
constexpr int kMostFlushPulls = 64;

std::chrono::milliseconds Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

TelnetSetting TelnetSettingOf(const Environment& env) {
  const std::string_view word = WordOf(env, kTelnetSetting);
  if (word == "on") return TelnetSetting::kOn;
  if (word == "off") return TelnetSetting::kOff;
  return TelnetSetting::kAuto;
}

std::optional<int> HandleNumber(std::string_view digits) {
  int value = -1;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  if (digits.empty() || ec != std::errc{} || ptr != end || value < 0) return std::nullopt;
  return value;
}

}  // namespace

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

PortLine::PortLine(const Environment& env) : inner_(std::make_unique<NullLine>()) {
  lineSetting_ = env.Get("DALWICK_LINE");
  if (lineSetting_ && lineSetting_->empty()) lineSetting_.reset();
  for (int n = 1; n <= kMaxCom; ++n) {
    auto device = env.Get("DALWICK_COM" + std::to_string(n));
    if (device && !device->empty()) comDevices_[n] = std::move(device);
  }
  telnetSetting_ = TelnetSettingOf(env);
}

PortLine::~PortLine() {
  EndTransfer();
  Flush();
}

ChildHandles PortLine::StartTransfer() {
  EndTransfer();
  Flush();
  const ChildHandles line = inner_->TransferHandles();
  noDelay_.emplace(line.out);
  if (!filters_.ChangesTransfers() || line.in < 0 || line.out < 0) return line;
  // What the caller sent that the line has read is the driver's first input.
  std::string held;
  while (held.size() < kPullLimit && inner_->CharAvailable()) {
    held += static_cast<char>(inner_->ReadChar());
  }
  keys_.clear();
  keysRead_ = 0;
  relay_ = std::make_unique<TransferRelay>(line.in, line.out, filters_, std::move(held));
  return relay_->driverHandles();
}

void PortLine::EndTransfer() {
  // The relay's last bytes go out before the socket gets its setting back.
  relay_.reset();
  noDelay_.reset();
}

LineChoice PortLine::Choose(int port) const {
  LineChoice choice;
  const std::optional<std::string>& named = lineSetting_ ? lineSetting_ : dropFileLine_;
  if (!named) {
    if (port == 0) return choice;  // port 0: nothing to open
    choice.kind = LineChoice::Kind::kDevice;
    const int com = ComNumber(port);
    if (com == 0) {
      choice.error = "port " + std::to_string(port) + " is no COM port";
    } else {
      choice.device = comDevices_[com] ? *comDevices_[com] : "/dev/ttyS" + std::to_string(com - 1);
    }
    return choice;
  }
  const std::string& setting = *named;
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

int PortLine::OpenPort(const PortSettings& settings) {
  LineChoice choice = Choose(settings.port);
  const bool newLine = !(choice == choice_);
  if (newLine) {
    // A different line: let go of the old one before opening the new.
    Flush();
    inner_.reset();
    filters_.Clear();
    keys_.clear();
    keysRead_ = 0;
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
  failure_ = choice_.error;
  if (failure_.empty()) failure_ = inner_->OpenFailure();
  open_ = true;
  if (newLine && failure_.empty() && choice_.kind != LineChoice::Kind::kNone) {
    StartTelnet(!lineSetting_ && dropFileLine_ && dropFileTelnet_);
  }
  return answer;
}

bool PortLine::UseDoor32Line(int commType, int handle) {
  if (lineSetting_) return true;
  const Door32Line line = ChooseDoor32Line(commType, handle);
  if (line.line.empty()) return false;
  dropFileLine_ = line.line;
  dropFileTelnet_ = line.telnet;
  return true;
}

void PortLine::StartTelnet(bool hostSaysTelnet) {
  bool on = telnetSetting_ == TelnetSetting::kOn;
  if (telnetSetting_ == TelnetSetting::kAuto) {
    // The host's word (DOOR32.SYS comm type 2), else a TCP client that opens
    // with a telnet command.
    on = hostSaysTelnet || (choice_.kind == LineChoice::Kind::kHandle &&
                            KindOfHandle(choice_.in) == HandleKind::kTcpSocket &&
                            PeerStartsWithTelnet(choice_.in, kTelnetSniff));
  }
  if (!on || telnet()) return;
  auto telnet = std::make_unique<TelnetFilter>();
  const std::string offers = telnet->Offers();
  filters_.AddNextToLine(std::move(telnet));
  inner_->SendString(offers);
}

void PortLine::UseUtf8(bool on) {
  if (auto* utf8 = filters_.Find<Utf8Terminal>(); utf8 != nullptr && !on) {
    filters_.Remove(utf8);
  } else if (utf8 == nullptr && on) {
    filters_.AddNextToDoor(std::make_unique<Utf8Terminal>());
  }
}

void PortLine::Release() {
  Flush();
  inner_ = std::make_unique<NullLine>();
  choice_ = LineChoice{};
  filters_.Clear();
  open_ = false;
}

void PortLine::Flush() {
  if (gathered_.empty()) return;
  const std::string bytes = filters_.Send(gathered_);
  gathered_.clear();
  inner_->SendString(bytes);
}

bool PortLine::Pull() {
  if (keysRead_ == keys_.size()) {
    keys_.clear();
    keysRead_ = 0;
  }
  std::string raw;
  while (static_cast<int>(raw.size()) < kPullLimit && inner_->CharAvailable() != 0) {
    raw += static_cast<char>(inner_->ReadChar());
  }
  if (raw.empty()) return false;
  LineReceived received = filters_.Receive(raw, Now());
  if (!received.replies.empty()) inner_->SendString(received.replies);
  keys_ += received.data;
  return true;
}

void PortLine::ClosePort() {
  EndTransfer();
  Flush();
  open_ = false;
  inner_->ClosePort();
}
void PortLine::SendString(std::string_view bytes) {
  // A closed port drops what is sent, as the line under it would.
  if (!open_) return;
  gathered_ += bytes;
  if (gathered_.size() >= kGatherLimit) Flush();
}
int PortLine::CharAvailable() {
  Flush();
  if (!Filtering()) return inner_->CharAvailable();
  if (keysRead_ == keys_.size()) Pull();
  return keysRead_ < keys_.size() ? 1 : 0;
}
int PortLine::ReadChar() {
  Flush();
  if (!Filtering()) return inner_->ReadChar();
  if (keysRead_ == keys_.size()) Pull();
  if (keysRead_ == keys_.size()) return 0;
  return static_cast<unsigned char>(keys_[keysRead_++]);
}
void PortLine::FlushInput() {
  Flush();
  if (!Filtering()) {
    inner_->FlushInput();
    return;
  }
  // Through the filters, so that a negotiation among the discarded bytes is
  // still answered.
  for (int i = 0; i < kMostFlushPulls; ++i) {
    keys_.clear();
    keysRead_ = 0;
    if (!Pull()) break;
  }
  keys_.clear();
  keysRead_ = 0;
}
int PortLine::CarrierLost() {
  Flush();
  // SIGTERM or SIGINT: the visit ends as at a lost carrier, the drop file
  // written back.
  if (EndingSignal() != 0) return 1;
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

// The caller's line as the visit chose it.
#include "platform/line/port_line.h"

#include "platform/base/signals.h"
#include "platform/line/handle_kind.h"
#include "platform/line/null_line.h"

namespace dalwick::platform {
namespace {

// Input is taken through the filters this many bytes at a time at most, so a
// caller who floods the line cannot hold the door in one read.
constexpr std::size_t kPullLimit = 4096;
constexpr int kMostFlushPulls = 64;

std::chrono::milliseconds Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

}  // namespace

PortLine::PortLine() : raw_(std::make_unique<NullLine>()) {}

PortLine::~PortLine() {
  EndTransfer();
  SendGathered();
}

std::string PortLine::Open(const LineChoice& choice, const LineModes& modes) {
  const bool newLine = !(choice == choice_) || choice_.make == nullptr;
  if (newLine) {
    // A different line: let go of the old one before opening the new.
    SendGathered();
    raw_.reset();
    filters_.Clear();
    keys_.clear();
    keysRead_ = 0;
    choice_ = choice;
    raw_ = choice.make != nullptr ? choice.make(choice) : std::make_unique<NullLine>();
  }
  std::string failure = choice_.problem;
  if (failure.empty()) failure = raw_->Open(modes);
  open_ = true;
  failed_ = !failure.empty();
  if (newLine && failure.empty()) StartTelnet();
  return failure;
}

void PortLine::StartTelnet() {
  // The host's word (DOOR32.SYS comm type 2) or the sysop's, else a TCP
  // client that opens with a telnet command.
  const int fd = raw_->WaitHandle();
  const bool on =
      choice_.telnet || (choice_.findTelnet && KindOfHandle(fd) == HandleKind::kTcpSocket &&
                         PeerStartsWithTelnet(fd, kTelnetSniff));
  if (!on || telnet()) return;
  auto telnet = std::make_unique<TelnetFilter>();
  const std::string offers = telnet->Offers();
  filters_.AddNextToLine(std::move(telnet));
  raw_->SendString(offers);
}

void PortLine::Release() {
  SendGathered();
  raw_ = std::make_unique<NullLine>();
  choice_ = LineChoice{};
  filters_.Clear();
  open_ = false;
  failed_ = false;
}

ChildHandles PortLine::StartTransfer() {
  EndTransfer();
  Flush();
  const ChildHandles line = raw_->TransferHandles();
  noDelay_.emplace(line.out);
  if (line.in < 0 || line.out < 0) return line;
  // What the caller sent that the line has read already is the driver's
  // first input: a receiver's answer that came early is not lost. It goes
  // through a relay, as everything does on a line whose filters change a
  // transfer; what the filters had already taken for the door comes as they
  // gave it.
  TransferRelay::Held held{.data = keys_.substr(keysRead_), .raw = raw_->TakeHeld()};
  keys_.clear();
  keysRead_ = 0;
  if (!filters_.ChangesTransfers() && held.data.empty() && held.raw.empty()) return line;
  relay_ = std::make_unique<TransferRelay>(line.in, line.out, filters_, std::move(held));
  return relay_->driverHandles();
}

void PortLine::EndTransfer() {
  // The relay's last bytes go out before the socket gets its setting back.
  relay_.reset();
  noDelay_.reset();
}

void PortLine::SendGathered() {
  if (gathered_.empty()) return;
  const std::string bytes = filters_.Send(gathered_);
  gathered_.clear();
  raw_->SendString(bytes);
}

void PortLine::Flush() {
  SendGathered();
  if (follower_) follower_();
}

bool PortLine::Pull() {
  if (keysRead_ == keys_.size()) {
    keys_.clear();
    keysRead_ = 0;
  }
  std::string raw;
  while (raw.size() < kPullLimit && raw_->CharAvailable()) {
    raw += static_cast<char>(raw_->ReadChar());
  }
  if (raw.empty()) return false;
  LineReceived received = filters_.Receive(raw, Now());
  if (!received.replies.empty()) raw_->SendString(received.replies);
  keys_ += received.data;
  return true;
}

void PortLine::Close() {
  EndTransfer();
  SendGathered();
  open_ = false;
  failed_ = false;
  raw_->Close();
}

void PortLine::SendString(std::string_view bytes) {
  // A closed port drops what is sent, as the line under it would.
  if (!open_) return;
  gathered_ += bytes;
  if (gathered_.size() >= kGatherLimit) SendGathered();
}

bool PortLine::CharAvailable() {
  SendGathered();
  if (!Filtering()) return raw_->CharAvailable();
  if (keysRead_ == keys_.size()) Pull();
  return keysRead_ < keys_.size();
}

int PortLine::ReadChar() {
  SendGathered();
  if (!Filtering()) return raw_->ReadChar();
  if (keysRead_ == keys_.size()) Pull();
  if (keysRead_ == keys_.size()) return 0;
  return static_cast<unsigned char>(keys_[keysRead_++]);
}

void PortLine::FlushInput() {
  SendGathered();
  if (!Filtering()) {
    raw_->FlushInput();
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

bool PortLine::CarrierLost() {
  SendGathered();
  // SIGTERM or SIGINT: the visit ends as at a lost carrier, the drop file
  // written back.
  if (EndingSignal() != 0) return true;
  // A line that would not open has no caller on it.
  return (open_ && failed_) || raw_->CarrierLost();
}

int PortLine::WaitHandle() const {
  return raw_->WaitHandle();
}

}  // namespace dalwick::platform

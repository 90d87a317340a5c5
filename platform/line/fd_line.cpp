// The caller's line on handles the BBS left open.
#include "platform/line/fd_line.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/line/handle_kind.h"
#include "platform/line/tty_modes.h"

namespace dalwick::platform {
namespace {

bool SameTerminal(int a, int b) {
  struct stat sa {};
  struct stat sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

}  // namespace

FdLine::FdLine(int in, int out) : in_(in), out_(out) {}

FdLine::~FdLine() {
  // The BBS gets its terminal back as it handed it over.
  for (const auto& saved : {savedIn_, savedOut_}) {
    if (saved) tcsetattr(saved->fd, TCSANOW, &saved->modes);
  }
}

void FdLine::MakeRaw(int fd, const LineModes& lineModes) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0) return;
  const termios raw = RawModes(modes, lineModes);
  tcsetattr(fd, TCSANOW, &raw);
}

std::string FdLine::Open(const LineModes& lineModes) {
  std::string failure;
  if (in_ == out_) {
    if (std::string why = HandleProblem(in_, HandleUse::kBoth); !why.empty()) {
      failure = "handle " + std::to_string(in_) + ": " + why;
    }
  } else if (std::string why = HandleProblem(in_, HandleUse::kRead); !why.empty()) {
    failure = "handle " + std::to_string(in_) + ": " + why;
  } else if (std::string why = HandleProblem(out_, HandleUse::kWrite); !why.empty()) {
    failure = "handle " + std::to_string(out_) + ": " + why;
  }
  if (failure.empty()) {
    if (!attached_) {
      stream_.Attach(in_, out_);
      attached_ = true;
      // A terminal handed over in line mode would deliver keys only at Enter
      // and echo them; the door needs every byte as it comes.
      termios modes{};
      if (isatty(in_) && tcgetattr(in_, &modes) == 0) savedIn_ = SavedModes{in_, modes};
      if (out_ != in_ && isatty(out_) && !(savedIn_ && SameTerminal(in_, out_)) &&
          tcgetattr(out_, &modes) == 0) {
        savedOut_ = SavedModes{out_, modes};
      }
    }
    if (savedIn_) MakeRaw(in_, lineModes);
    if (savedOut_) MakeRaw(out_, lineModes);
  }
  open_ = true;
  failed_ = !failure.empty();
  return failure;
}

void FdLine::Close() {
  // The handles stay as they are: the BBS keeps the call, the input stays queued.
  open_ = false;
  failed_ = false;
}

void FdLine::SendString(std::string_view bytes) {
  if (!open_ || failed_) return;
  stream_.Send(bytes);
}

bool FdLine::CharAvailable() {
  return open_ && !failed_ && stream_.HasInput();
}

int FdLine::ReadChar() {
  if (!open_ || failed_) return 0;
  const int byte = stream_.TakeByte();
  return byte < 0 ? 0 : byte;
}

void FdLine::FlushInput() {
  if (!open_ || failed_) return;
  stream_.DiscardInput();
}

bool FdLine::CarrierLost() {
  if (!open_) return false;
  return failed_ || stream_.CheckHangUp();
}

int FdLine::WaitHandle() const {
  // A hung-up handle is readable for ever with nothing to read.
  if (!open_ || failed_ || stream_.hungUp()) return -1;
  return in_;
}

ChildHandles FdLine::TransferHandles() const {
  if (!attached_) return {};
  return {in_, out_};
}

std::unique_ptr<RawLine> MakeFdLine(const LineChoice& choice) {
  return std::make_unique<FdLine>(choice.in, choice.out);
}

}  // namespace dalwick::platform

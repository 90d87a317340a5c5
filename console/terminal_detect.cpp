// Asking the caller's terminal what it is.
#include "console/terminal_detect.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace dalwick::console {
namespace {

constexpr std::string_view kCursorRequest = "\x1B[6n";
constexpr std::string_view kRipRequest = "\x1B[!";
// e acute: one column on a UTF-8 terminal, two (two code page characters) on
// any other. Neither of its bytes is a telnet command.
constexpr std::string_view kUtf8Probe = "\xC3\xA9";
constexpr std::int64_t kDayMs = 24 * 3600 * 1000LL;

struct Position {
  int row = 0;
  int col = 0;
};

std::int64_t MsOfDay(const Console& console) {
  const platform::LocalTime t = console.clock.Now();
  return ((t.hour * 60LL + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}

// A number of up to four digits at `at`, moving `at` past it.
std::optional<int> Number(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  int value = 0;
  while (at < text.size() && at - start < 4 && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at++] - '0');
  }
  if (at == start) return std::nullopt;
  return value;
}

// The first cursor position report, ESC [ row ; col R, in what the terminal
// sent; `end` is set past it.
std::optional<Position> FindCursorReport(std::string_view text, std::size_t& end) {
  for (std::size_t at = text.find("\x1B["); at != std::string_view::npos;
       at = text.find("\x1B[", at + 1)) {
    std::size_t i = at + 2;
    const auto row = Number(text, i);
    if (!row || i >= text.size() || text[i++] != ';') continue;
    const auto col = Number(text, i);
    if (!col || i >= text.size() || text[i++] != 'R') continue;
    end = i;
    return Position{*row, *col};
  }
  return std::nullopt;
}

class Asker {
 public:
  Asker(Console& console, std::chrono::milliseconds limit)
      : console_(console), deadline_(MsOfDay(console) + limit.count()) {}

  // Waits until the terminal has reported the cursor position or the time is up.
  std::optional<Position> AwaitPosition() {
    for (;;) {
      while (console_.line.CharAvailable() != 0) {
        heard_ += static_cast<char>(console_.line.ReadChar());
      }
      std::size_t end = 0;
      if (auto position = FindCursorReport(heard_, end)) {
        before_ = heard_.substr(0, end);
        heard_.erase(0, end);
        return position;
      }
      if (console_.line.CarrierLost() != 0) return std::nullopt;
      const std::int64_t left = (deadline_ - MsOfDay(console_) + kDayMs) % kDayMs;
      if (left <= 0 || left > kDayMs / 2) return std::nullopt;
      console_.waiter.Wait(std::chrono::milliseconds(left));
    }
  }

  // What came before the last report (the RIP answer, keys).
  const std::string& before() const { return before_; }

 private:
  Console& console_;
  std::int64_t deadline_;
  std::string heard_;
  std::string before_;
};

bool NamesRip(std::string_view text) {
  for (std::size_t i = 0; i + 3 <= text.size(); ++i) {
    if ((text[i] & ~0x20) == 'R' && (text[i + 1] & ~0x20) == 'I' && (text[i + 2] & ~0x20) == 'P') {
      return true;
    }
  }
  return false;
}

}  // namespace

TerminalAnswer DetectTerminal(Console& console, const DetectOptions& options) {
  TerminalAnswer answer;
  record::CallerSession& s = console.session;
  if (s.localMode) {
    s.ansiGraphics = true;
    answer.ansi = true;
    return answer;
  }
  platform::Line& line = console.line;
  line.FlushInput();
  Asker asker(console, options.limit);
  // A terminal answers in order: the RIP answer, if any, arrives before the
  // cursor report, so the one wait covers both.
  if (options.askRip) line.SendString(kRipRequest);
  line.SendString(kCursorRequest);
  const std::optional<Position> first = asker.AwaitPosition();
  if (options.askRip && NamesRip(asker.before())) {
    s.ripTerminal = true;
    answer.rip = true;
  }
  if (first) {
    s.ansiGraphics = true;
    answer.ansi = true;
    if (options.askUtf8) {
      line.SendString(std::string(kUtf8Probe) + std::string(kCursorRequest));
      if (const std::optional<Position> second = asker.AwaitPosition();
          second && second->row == first->row) {
        const int moved = second->col - first->col;
        if (moved == 1) answer.utf8 = true;
        if (moved == 2) answer.utf8 = false;
      }
      // The probe's character goes: back where the cursor stood, the rest of
      // the row cleared.
      line.SendString("\x1B[" + std::to_string(first->row) + ";" + std::to_string(first->col) +
                      "H\x1B[K");
    }
  }
  line.FlushInput();
  return answer;
}

}  // namespace dalwick::console

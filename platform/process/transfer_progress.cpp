// The driver's progress line, written and read.
#include "platform/process/transfer_progress.h"

#include <charconv>

namespace dalwick::platform {
namespace {

// Turns a TransferProgress into one text line and back, and estimates the time left. Both
// directions share this prefix, whose closing blank keeps a longer word from matching. Parsing
// takes fields off the front of a shrinking view, so they must be read in the order written.
constexpr std::string_view kWord = "progress ";

// The next blank-ended field of `rest`, taken off its front.
std::string_view TakeField(std::string_view& rest) {
  const std::size_t blank = rest.find(' ');
  const std::string_view field = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  return field;
}

bool TakeNumber(std::string_view& rest, std::uint64_t& out) {
  const std::string_view field = TakeField(rest);
  if (field.empty()) return false;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), out);
  // Requiring the whole field to be used refuses "12x"; a minus sign or an overflow already gives
  // an error.
  return error == std::errc() && end == field.data() + field.size();
}

}  // namespace

std::string FormatProgressLine(const TransferProgress& p) {
  return std::string(kWord) + p.protocol + ' ' + std::to_string(p.sent) + ' ' +
         std::to_string(p.total) + ' ' + std::to_string(p.rate) + ' ' + p.file + '\n';
}

std::optional<TransferProgress> ParseProgressLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (line.substr(0, kWord.size()) != kWord) return std::nullopt;
  std::string_view rest = line.substr(kWord.size());
  TransferProgress p;
  p.protocol = std::string(TakeField(rest));
  if (p.protocol.empty() || !TakeNumber(rest, p.sent) || !TakeNumber(rest, p.total) ||
      !TakeNumber(rest, p.rate)) {
    return std::nullopt;
  }
  // The remainder is taken whole because a path may hold blanks.
  p.file = std::string(rest);
  return p;
}

std::optional<std::uint64_t> SecondsLeft(const TransferProgress& p) {
  if (p.total == 0 || p.rate == 0) return std::nullopt;
  if (p.sent >= p.total) return 0;
  // Rounds up: 1000 bytes at 300 a second give 1299 / 300 = 4.
  return (p.total - p.sent + p.rate - 1) / p.rate;
}

}  // namespace dalwick::platform

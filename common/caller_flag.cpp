// DALWICK.DAT, the caller flag file: its names, its five-line record and the
// line that says when a flag was created.
#include "common/caller_flag.h"

#include <algorithm>

namespace dalwick::common {
namespace {

// Turns a flag record into the text of its lines, and a creation stamp into a sentence and back.
// Writer and parser share the two literals below, so a change to either alters both directions.
// Parsing goes by fixed positions and yields nothing on a mismatch.
constexpr std::string_view kCreatedHead = "Flag Was Created On: ";
constexpr std::string_view kCreatedAt = " At: ";

// A '9' in the shape takes any digit; other characters must match exactly. Sizes are compared
// first because std::equal reads the shape for as long as the text runs.
bool DigitsAndDashes(std::string_view text, std::string_view shape) {
  return text.size() == shape.size() &&
         std::equal(text.begin(), text.end(), shape.begin(),
                    [](char c, char s) { return s == '9' ? c >= '0' && c <= '9' : c == s; });
}

}  // namespace

std::string SeparatorLine() {
  return std::string(79, '-');
}

std::string FormatCallerFlag(const CallerFlag& flag) {
  std::string out;
  // An empty field still gets its CR LF, which keeps later fields on their own lines.
  for (const std::string* field :
       {&flag.separatorLine, &flag.callerName, &flag.createdLine, &flag.filePath, &flag.comments}) {
    out += *field;
    out += "\r\n";
  }
  return out;
}

std::string FormatCreatedLine(const FlagCreated& created) {
  std::string line(kCreatedHead);
  line += created.date;
  line += kCreatedAt;
  line += created.time;
  line += '.';
  return line;
}

std::optional<FlagCreated> ParseCreatedLine(std::string_view line) {
  constexpr std::size_t kDate = 10, kTime = 8;
  // 21 + 10 + 5 + 8 + 1 = 45 characters: the exact length keeps the substr calls in range and
  // back() off an empty line.
  if (line.size() != kCreatedHead.size() + kDate + kCreatedAt.size() + kTime + 1 ||
      !line.starts_with(kCreatedHead) || line.back() != '.') {
    return std::nullopt;
  }
  const std::string_view date = line.substr(kCreatedHead.size(), kDate);
  const std::string_view at = line.substr(kCreatedHead.size() + kDate, kCreatedAt.size());
  const std::string_view time = line.substr(kCreatedHead.size() + kDate + kCreatedAt.size(), kTime);
  if (at != kCreatedAt || !DigitsAndDashes(date, "99-99-9999") ||
      !DigitsAndDashes(time, "99:99:99")) {
    return std::nullopt;
  }
  return FlagCreated{std::string(date), std::string(time)};
}

}  // namespace dalwick::common

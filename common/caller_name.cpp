// Caller names as both programs compare them.
#include "common/caller_name.h"

#include <array>
#include <cstdint>

#include "common/cp437.h"
#include "common/text.h"

namespace dalwick::common {
namespace {

struct Tables {
  std::array<std::uint8_t, 256> fold{};
  std::array<bool, 256> wordChar{};
};

const Tables& Table() {
  static const Tables tables = [] {
    Tables t;
    for (int i = 0; i < 256; ++i) {
      const auto ch = static_cast<std::uint8_t>(i);
      t.fold[i] = Cp437FoldCase(ch);
      // A word of a name runs over letters, digits, apostrophes and hyphens, so
      // "O'Neil" and "Mcdonald-Jones" are one word each and "Smith, John" two.
      t.wordChar[i] = IsCp437Letter(ch) || (ch >= '0' && ch <= '9') || ch == '\'' || ch == '-';
    }
    return t;
  }();
  return tables;
}

// Whether `line` holds the folded `word` without regard to case; with
// `wholeWord`, only where it stands as a word of its own.
bool Holds(std::string_view line, std::string_view word, bool wholeWord) {
  const Tables& t = Table();
  const std::size_t length = word.size();
  if (length == 0) return true;
  if (line.size() < length) return false;
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(line[i]); };
  const auto head = static_cast<std::uint8_t>(word[0]);
  for (std::size_t i = 0; i + length <= line.size(); ++i) {
    if (t.fold[at(i)] != head) continue;
    std::size_t k = 1;
    while (k < length && t.fold[at(i + k)] == static_cast<std::uint8_t>(word[k])) ++k;
    if (k < length) continue;
    if (!wholeWord) return true;
    const bool startsWord = i == 0 || !t.wordChar[at(i - 1)];
    const bool endsWord = i + length == line.size() || !t.wordChar[at(i + length)];
    if (startsWord && endsWord) return true;
  }
  return false;
}

std::string FirstWord(std::string_view fullName) {
  const std::string trimmed = TrimBlanks(fullName);
  return trimmed.substr(0, trimmed.find(' '));
}

}  // namespace

std::string FoldCase(std::string_view text) {
  const Tables& t = Table();
  std::string out(text);
  for (char& c : out) c = static_cast<char>(t.fold[static_cast<std::uint8_t>(c)]);
  return out;
}

std::string LastWord(std::string_view userName) {
  const std::size_t end = userName.find_last_not_of(' ');
  if (end == std::string_view::npos) return {};
  userName = userName.substr(0, end + 1);
  const std::size_t blank = userName.rfind(' ');
  return std::string(blank == std::string_view::npos ? userName : userName.substr(blank + 1));
}

CallerNameMatcher::CallerNameMatcher(std::string_view firstName, std::string_view userName)
    : first_(FoldCase(TrimBlanks(firstName))), last_(FoldCase(LastWord(userName))) {}

CallerNameMatcher CallerNameMatcher::ForFullName(std::string_view fullName) {
  return CallerNameMatcher(FirstWord(fullName), fullName);
}

bool CallerNameMatcher::Matches(std::string_view nameLine) const {
  // A caller without a last word has no name: such a caller gets nothing. A
  // caller without a first name (a one-word name) is known by the last word.
  if (!HasName()) return false;
  return (first_.empty() || Holds(nameLine, first_, true)) && Holds(nameLine, last_, true);
}

NameSearch::NameSearch(std::string_view text)
    : folded_(FoldCase(text)), caller_(CallerNameMatcher::ForFullName(text)) {}

bool NameSearch::Matches(std::string_view nameLine) const {
  return Holds(nameLine, folded_, false) || caller_.Matches(nameLine);
}

}  // namespace dalwick::common

// Caller names as both programs compare them: code page 437 letters folded to
// their capitals, a caller known by the first name and the last word as whole
// words of a flag's name line.
#pragma once

#include <string>
#include <string_view>

namespace dalwick::common {

/// The text with every letter that has a capital in code page 437 made that
/// capital: how both programs compare names without regard to case.
std::string FoldCase(std::string_view text);

/// The last word of the caller's full name: what follows its last blank once
/// trailing blanks are gone (the whole name when it has no blank).
std::string LastWord(std::string_view userName);

/// The caller as the door's flag search looks for them: the first name and
/// the last word of the full name, each to be found as a whole word of a
/// flag's name line, without regard to case (code page 437 letters included).
class CallerNameMatcher {
 public:
  CallerNameMatcher(std::string_view firstName, std::string_view userName);
  /// The caller a BBS would name `fullName`: its first word is the first name.
  static CallerNameMatcher ForFullName(std::string_view fullName);

  /// Whether the name line names the caller. A caller without a name matches nothing.
  bool Matches(std::string_view nameLine) const;
  /// False for a caller without a name, whom no line names.
  bool HasName() const { return !last_.empty(); }

 private:
  std::string first_, last_;  // folded
};

/// What the manager's list and search look for: a flag whose name line holds
/// the text without regard to case ("smi" finds Smith and Smithers), or names
/// the caller the text names as the door would match them ("John Smith"
/// finds "Smith, John"). An empty text finds every flag.
class NameSearch {
 public:
  explicit NameSearch(std::string_view text);
  bool Matches(std::string_view nameLine) const;

 private:
  std::string folded_;
  CallerNameMatcher caller_;
};

}  // namespace dalwick::common

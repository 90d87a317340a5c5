// Small text helpers both programs use on code page 437 strings.
#include "common/text.h"

namespace dalwick::common {

// Only the space character counts as a blank here, so tabs stay, and a text of nothing but spaces
// gives an empty one.
std::string TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

char UpperCase(char c) {
  // Comparing against the ASCII range keeps the result independent of the locale and leaves bytes
  // above 127 alone.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char LowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCase(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerCase(c);
  return out;
}

bool ReadTextLine(std::istream& in, std::string& line) {
  // A last line without a line end still succeeds; failure means no line was left.
  if (!std::getline(in, line)) {
    line.clear();
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace dalwick::common

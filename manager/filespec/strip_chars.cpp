// stripchr: characters removed from a text.
#include "manager/filespec/strip_chars.h"

#include <algorithm>

namespace dalwick::manager {

std::string StripChars(std::string_view textIn, std::string_view chars) {
  std::string text(textIn);
  for (char c : chars) text.erase(std::remove(text.begin(), text.end(), c), text.end());
  return text;
}

}  // namespace dalwick::manager

// Characters removed from a text that keeps its length.
#include "manager/stripchr.h"

#include <algorithm>

namespace dalwick::manager {

void StripChars(std::string& text, std::string_view chars, int& newLength) {
  const size_t length = text.size();
  for (char c : chars) text.erase(std::remove(text.begin(), text.end(), c), text.end());
  newLength = static_cast<int>(text.size());
  text.resize(length, ' ');
}

}  // namespace dalwick::manager

// The last occurrence of a text in another (rinstr), and a text reversed in place.
#include "common/last_occurrence.h"

#include <utility>

namespace dalwick::common {

void ReverseString(std::string& text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n / 2; ++i) std::swap(text[i], text[n - 1 - i]);
}

int ReverseInstr(std::string_view text, std::string_view find) {
  std::string reversedText(text);
  std::string reversedFind(find);
  ReverseString(reversedText);
  ReverseString(reversedFind);
  // INSTR: 1-based, 0 when absent; nothing is found in an empty text.
  const size_t at = reversedText.empty() ? std::string::npos : reversedText.find(reversedFind);
  const int c = at == std::string::npos ? 0 : static_cast<int>(at) + 1;
  return c > 0 ? static_cast<int>(text.size()) - static_cast<int>(find.size()) - c + 2 : 0;
}

}  // namespace dalwick::common

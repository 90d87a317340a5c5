// The last occurrence of a text in another (rinstr), and a text reversed in place.
#pragma once

#include <string>
#include <string_view>

namespace dalwick::common {

/// The 1-based position of the last occurrence of `find` in `text`
/// (case-sensitive), 0 when it does not occur.
int ReverseInstr(std::string_view text, std::string_view find);

/// Reverses the characters of `text` in place.
void ReverseString(std::string& text);

}  // namespace dalwick::common

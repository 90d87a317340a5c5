// Characters removed from a text that keeps its length.
#pragma once

#include <string>
#include <string_view>

namespace dalwick::manager {

/// Removes every occurrence of each of `chars` from `text`, sets `newLength`
/// to what remains, and pads `text` with blanks back to its old length.
void StripChars(std::string& text, std::string_view chars, int& newLength);

}  // namespace dalwick::manager

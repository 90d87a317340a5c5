// stripchr: characters removed from a text.
#pragma once

#include <string>
#include <string_view>

namespace dalwick::manager {

/// The text with every occurrence of each of `chars` removed; its length is
/// the design's new length (DOS padded the fixed-length string back with blanks).
std::string StripChars(std::string_view text, std::string_view chars);

}  // namespace dalwick::manager

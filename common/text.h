// Small text helpers both programs use on code page 437 strings.
#pragma once

#include <string>
#include <string_view>

namespace dalwick::common {

/// The text without leading and trailing blanks.
std::string TrimBlanks(std::string_view text);

/// The text in upper case (ASCII letters only; code page 437 letters stay).
std::string UpperCase(std::string_view text);

}  // namespace dalwick::common

// Small text helpers both programs use on code page 437 strings.
#pragma once

#include <string>
#include <string_view>

namespace dalwick::common {

/// The text without leading and trailing blanks.
std::string TrimBlanks(std::string_view text);

/// The text in upper case (ASCII letters only; code page 437 letters stay).
/// The one case rule of both programs: menu keys, yes/no answers, file
/// names, drop-file words.
std::string UpperCase(std::string_view text);

/// The text in lower case (ASCII letters only).
std::string LowerCase(std::string_view text);

/// One character in upper case (ASCII letters only).
char UpperCase(char c);

/// One character in lower case (ASCII letters only).
char LowerCase(char c);

}  // namespace dalwick::common

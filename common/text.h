// Small text helpers both programs use on code page 437 strings.
#pragma once

#include <istream>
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

/// Reads one text line ended by CR LF, a bare LF or the end of the file; the
/// line end is not part of the result. False at the end of the file.
bool ReadTextLine(std::istream& in, std::string& line);

}  // namespace dalwick::common

// Texts between dalwadd's command line (UTF-8) and DALWICK.DAT (code page 437).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dalwick::manager {

/// A word of the command line in the code page 437 the flag file holds, or
/// why it cannot be: "is not valid UTF-8" (the terminal sends another
/// character set), "has a character that code page 437 lacks".
struct FileText {
  std::optional<std::string> text{};
  std::string problem{};
};

/// The word as the flag file would hold it.
FileText ToFileText(std::string_view utf8);

/// True when the text holds a control character (below 32, or 127).
bool HasControlCharacters(std::string_view text);

/// A field of DALWICK.DAT or a log line as one column of the tab-separated
/// output: UTF-8, with any tab made a blank.
std::string Column(std::string_view cp437);

}  // namespace dalwick::manager

// Text drop files as lines: CR LF, bare LF and lone CR all end a line, and the
// line ends a file came with are kept so it can be written back the same way.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace dalwick::dropfile {

/// The lines of a text file and the end each came with ("" for a final line without one).
struct TextLines {
  std::vector<std::string> lines;
  std::vector<std::string> ends;
};

/// Splits bytes into lines at CR LF, bare LF or a lone CR; a final line without
/// an end counts, an end at the very end of the file starts no further line.
TextLines SplitLines(std::string_view bytes);

/// The file's own line end: the most frequent end it used, CR LF when it used
/// none or CR LF ties with another.
std::string LineEndStyle(const std::vector<std::string>& ends);

/// Joins lines for writing back: line i ends as line i of the file did (the
/// file's style where it had no end or no such line), and the last line has
/// no end exactly when the file's last line had none.
std::string JoinLines(const std::vector<std::string>& lines, const std::vector<std::string>& ends);

using common::TrimBlanks;
using common::UpperCase;

}  // namespace dalwick::dropfile

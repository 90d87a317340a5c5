// Text drop files as lines, with their line ends kept for the write-back.
#include "dropfile/dropfile_text.h"

#include <algorithm>

namespace dalwick::dropfile {

// Cuts text into two parallel lists, the line bodies and the end each one had, which JoinLines
// puts together again, so unchanged lines give back the same bytes. Lines without an end of their
// own take the style LineEndStyle finds.
TextLines SplitLines(std::string_view bytes) {
  TextLines result;
  size_t start = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '\n' || c == '\r') {
      result.lines.emplace_back(bytes.substr(start, i - start));
      // The pair is taken as one end; otherwise its LF would add an empty line.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
        result.ends.emplace_back("\r\n");
        i += 2;
      } else {
        result.ends.emplace_back(1, c);
        ++i;
      }
      start = i;
    } else {
      ++i;
    }
  }
  if (start < bytes.size()) {
    result.lines.emplace_back(bytes.substr(start));
    // The empty end keeps both lists equally long and tells JoinLines to leave the last line open.
    result.ends.emplace_back();
  }
  return result;
}

std::string LineEndStyle(const std::vector<std::string>& ends) {
  const auto crlf = std::count(ends.begin(), ends.end(), "\r\n");
  const auto lf = std::count(ends.begin(), ends.end(), "\n");
  const auto cr = std::count(ends.begin(), ends.end(), "\r");
  // When LF and CR tie above CR LF, LF wins.
  if (lf > crlf && lf >= cr) return "\n";
  if (cr > crlf && cr > lf) return "\r";
  return "\r\n";
}

std::string JoinLines(const std::vector<std::string>& lines, const std::vector<std::string>& ends) {
  const std::string style = LineEndStyle(ends);
  const bool lastWithoutEnd = !ends.empty() && ends.back().empty();
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 == lines.size() && lastWithoutEnd) break;
    out += i < ends.size() && !ends[i].empty() ? ends[i] : style;
  }
  return out;
}

}  // namespace dalwick::dropfile

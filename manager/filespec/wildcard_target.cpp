// forcemat: target names built from a wildcard pattern and a found name.
#include "manager/filespec/wildcard_target.h"

#include "manager/filespec/strip_chars.h"

namespace dalwick::manager {
namespace {

// Builds a target name by laying pattern and found name out in the same twelve columns, eight for
// the base, one for the dot and three for the extension, so they can be merged by position.
std::string FixedPart(std::string part, size_t width) {
  part = part.substr(0, width);
  if (const size_t star = part.find('*'); star != std::string::npos) {
    part = part.substr(0, star) + std::string(width - star, '?');
  }
  part.resize(width, ' ');
  return part;
}

}  // namespace

std::string NormalizeEightThree(std::string_view name) {
  const size_t dot = name.find('.');
  const std::string base(name.substr(0, dot));
  const std::string ext =
      dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
  return FixedPart(base, 8) + "." + FixedPart(ext, 3);
}

std::string ForceMatch(std::string_view pattern, std::string_view name) {
  const std::string p = NormalizeEightThree(pattern);
  const std::string n = NormalizeEightThree(name);
  std::string target(12, ' ');
  // A "?" opposite a blank takes the blank, which is then stripped: "A?.BAK" with "B.DAT" gives
  // "A.BAK".
  for (size_t i = 0; i < 12; ++i) target[i] = p[i] == '?' ? n[i] : p[i];
  return StripChars(target, " ");
}

}  // namespace dalwick::manager

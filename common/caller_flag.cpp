// DALWICK.DAT, the caller flag file: five text lines per flag.
#include "common/caller_flag.h"

namespace dalwick::common {

// Turns the flag file into records and back: ReadCallerFlag fills the five fields through
// ReadTextLine in file order, and FormatCallerFlag writes them in that same order, so the two must
// change together.
bool ReadTextLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) {
    line.clear();
    return false;
  }
  // getline has removed the LF; only one CR goes with it.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::optional<CallerFlag> ReadCallerFlag(std::istream& in) {
  CallerFlag flag;
  std::string* fields[] = {&flag.separatorLine, &flag.callerName, &flag.createdLine, &flag.filePath,
                           &flag.comments};
  for (std::string* field : fields) {
    if (!ReadTextLine(in, *field)) return std::nullopt;
  }
  return flag;
}

std::string FormatCallerFlag(const CallerFlag& flag) {
  std::string out;
  for (const std::string* field :
       {&flag.separatorLine, &flag.callerName, &flag.createdLine, &flag.filePath, &flag.comments}) {
    out += *field;
    out += "\r\n";
  }
  return out;
}

}  // namespace dalwick::common

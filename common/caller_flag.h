// DALWICK.DAT, the caller flag file: five text lines per flag.
#pragma once

#include <istream>
#include <optional>
#include <string>

namespace dalwick::common {

/// One flag of DALWICK.DAT.
struct CallerFlag {
  std::string separatorLine;
  std::string callerName;
  std::string createdLine;
  std::string filePath;
  std::string comments;
};

/// Reads one text line ended by CR LF, a bare LF or the end of the file; the
/// line end is not part of the result. False at the end of the file.
bool ReadTextLine(std::istream& in, std::string& line);

/// Reads the next complete flag; nothing when fewer than five lines are left
/// (an incomplete last record never counts as a flag).
std::optional<CallerFlag> ReadCallerFlag(std::istream& in);

/// The five lines of a flag as they are appended to the file, each with CR LF.
std::string FormatCallerFlag(const CallerFlag& flag);

}  // namespace dalwick::common

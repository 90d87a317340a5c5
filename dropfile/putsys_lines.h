// What the text drop-file writers share: writing the lines back whole and
// atomically, with the file's own line ends and the lines it carried after the format's.
#pragma once

#include <string>
#include <vector>

#include "dropfile/drop_file_context.h"

namespace dalwick::dropfile {

/// The bytes of a text drop file: `lines`, then (when the file had lines
/// after the format's `lineCount`) blank lines up to the count and those
/// lines, joined with the line ends of record().kept.
std::string DropFileBytes(const record::CallerSession& record, std::vector<std::string> lines,
                          int lineCount);

/// Replaces record().dropFilePath with DropFileBytes(...) at once (a new file
/// renamed over the old one); a failure goes to the run-time error handler.
void WriteDropFileLines(DropFileContext& ctx, std::vector<std::string> lines, int lineCount);

/// "Y" for on, "N" for off.
inline std::string YesNo(bool on) {
  return on ? "Y" : "N";
}

/// A number in decimal, "-5" for negative ones.
inline std::string Decimal(long long value) {
  return std::to_string(value);
}

}  // namespace dalwick::dropfile

// What the text drop-file readers share: the file's lines by number and the
// conversions the formats name (port from text, clock time).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/drop_file_context.h"

namespace dalwick::dropfile {

/// The lines of a text drop file up to the format's line count, by number
/// (1-based); lines the file does not have are empty.
class DropFileLines {
 public:
  DropFileLines(std::vector<std::string> lines, int lineCount);
  /// Line n as read.
  const std::string& Raw(int n) const;
  /// Line n without leading and trailing blanks.
  std::string Line(int n) const;
  /// The number line n stands for (0 when none), 32 bits.
  std::int32_t Number(int n) const;
  /// The number line n stands for, kept to 16 bits.
  std::int16_t Number16(int n) const;
  /// Line n (trimmed) is exactly "Y".
  bool Yes(int n) const;

 private:
  std::vector<std::string> lines_;
  std::string empty_;
};

/// Tells the sysop the drop file cannot be read ("Error reading System
/// File!!", 4 seconds) and hands errNumber at `location` to the error handler.
[[noreturn]] void MissingDropFile(DropFileContext& ctx, int errNumber, int location);

/// Reads record().dropFilePath as a text drop file of `lineCount` lines; the
/// line ends and the lines after the count go into record().kept. A failed
/// read goes to the run-time error handler.
DropFileLines ReadDropFileLines(DropFileContext& ctx, int lineCount);

/// The port from a text: the number after its first three characters; outside
/// 1 to 15 the port is 0 and the session local (connectSpeed "LOCAL").
void PortFromText(record::CallerSession& record, std::string_view text);

/// loginTime = the clock's HH:MM and loginMinute from it.
void LoginFromClock(DropFileContext& ctx);

/// The text's first five characters without blanks, as loginTime, and loginMinute from it.
void LoginFromText(record::CallerSession& record, std::string_view text);

}  // namespace dalwick::dropfile

// What the text drop-file codecs share: the file's lines by number, the
// conversions the formats name (port from text, logon time, clock time), and
// the lines joined back with the file's own line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dropfile/codec.h"
#include "platform/base/clock.h"
#include "record/caller_session.h"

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
  /// The number line n stands for (0 when none), in a 32-bit field.
  int Number(int n) const;
  /// The number line n stands for, kept to a 16-bit field's range.
  int Number16(int n) const;
  /// Line n (trimmed) is exactly "Y".
  bool Yes(int n) const;

 private:
  std::vector<std::string> lines_;
  std::string empty_;
};

/// The text drop file `bytes` as `lineCount` numbered lines; its line ends and
/// the lines after the count go into record.kept for the write-back.
DropFileLines LinesOf(record::CallerSession& record, std::string_view bytes, int lineCount);

/// The writer's lines of a format from a record: a value for every line of
/// the format, whether the BBS gets that line back or not.
using LinesOfRecord = std::vector<std::string> (*)(const record::CallerSession&);

/// Line n (1-based) of the text drop file as read, blanks and all; empty when
/// the file had no such line. What a line the door never interprets goes back as.
const std::string& LineAsRead(const record::CallerSession& record, int n);

/// Keeps in record.kept what `lines` makes of the values just decoded (the
/// time left as the minutes the BBS wrote), so that a line the writer would
/// still write the same goes back exactly as read: no number re-formatted or
/// cut to 16 bits, no date re-formatted, no blank dropped.
void KeepLinesAsDecoded(record::CallerSession& record, LinesOfRecord lines);

/// The whole drop file at record.dropFilePath, reported missing at `location`.
FileWanted DropFile(const record::CallerSession& record, common::ErrorLocation location);

/// The port from a text: the number after its first three characters; outside
/// 1 to 15 the port is 0 and the session local (connectSpeed "LOCAL").
void PortFromText(record::CallerSession& record, std::string_view text);

/// loginTime = the clock's HH:MM and loginMinute from it.
void LoginFromClock(record::CallerSession& record, const platform::LocalTime& now);

/// The text's first five characters without blanks, as loginTime, and loginMinute from it.
void LoginFromText(record::CallerSession& record, std::string_view text);

/// How many of a format's lines the BBS gets back and how many there are.
struct LineCounts {
  std::size_t written = 0;  // the lines the format writes from the record's values
  int lineCount = 0;        // the format's line count
};

/// The bytes of a text drop file: the first `written` of `lines` and, when the
/// file had more lines than that, its lines up to the format's line count too
/// (a BBS's lines are never cut off), each one whose value did not change as it
/// was read; then (when the file had lines after the line count) blank lines up
/// to the count and those lines, joined with the line ends of record.kept.
std::string DropFileBytes(const record::CallerSession& record, std::vector<std::string> lines,
                          LineCounts counts);

/// The drop file at record.dropFilePath replaced whole by DropFileBytes(...).
std::vector<FileWrite> WholeDropFile(const record::CallerSession& record,
                                     std::vector<std::string> lines, LineCounts counts);

/// "Y" for on, "N" for off.
inline std::string YesNo(bool on) {
  return on ? "Y" : "N";
}

/// A number in decimal, "-5" for negative ones.
inline std::string Decimal(long long value) {
  return std::to_string(value);
}

/// "0" for a local speed, else the speed (SFDOORS.DAT, TRIBBS.SYS).
inline std::string ZeroWhenLocal(const std::string& speed) {
  return speed == "LOCAL" ? "0" : speed;
}

}  // namespace dalwick::dropfile

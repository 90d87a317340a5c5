// The text drop-file codecs' shared line access, conversions and joining.
#include "dropfile/text_lines.h"

#include <algorithm>

#include "dropfile/dropfile_text.h"

namespace dalwick::dropfile {

// Turns a text drop file into numbered lines and later joins the writer's lines back, so that a
// line whose value did not change returns as the BBS wrote it. A decoder calls LinesOf first,
// which fills record.kept, then sets its fields, then calls KeepLinesAsDecoded. On the way out
// DropFileBytes compares the new lines with those kept ones, position by position. The three lists
// must therefore use the same line numbering.
DropFileLines::DropFileLines(std::vector<std::string> lines, int lineCount)
    : lines_(std::move(lines)) {
  if (lines_.size() > static_cast<size_t>(lineCount)) lines_.resize(static_cast<size_t>(lineCount));
}

const std::string& DropFileLines::Raw(int n) const {
  // A short file is not padded, so a line past its end lands here too. The reference is to a
  // member and lasts as long as this object.
  if (n < 1 || static_cast<size_t>(n) > lines_.size()) return empty_;
  return lines_[static_cast<size_t>(n - 1)];
}

std::string DropFileLines::Line(int n) const {
  return TrimBlanks(Raw(n));
}

int DropFileLines::Number(int n) const {
  return record::TextToNumber(Raw(n));
}

int DropFileLines::Number16(int n) const {
  return record::TextToNumber16(Raw(n));
}

bool DropFileLines::Yes(int n) const {
  return Line(n) == "Y";
}

DropFileLines LinesOf(record::CallerSession& record, std::string_view bytes, int lineCount) {
  TextLines text = SplitLines(bytes);
  record.kept.lineEnds = text.ends;
  record.kept.extraLines.clear();
  if (text.lines.size() > static_cast<size_t>(lineCount)) {
    // Copied here because text.lines is moved away just below.
    record.kept.extraLines.assign(text.lines.begin() + lineCount, text.lines.end());
  }
  DropFileLines lines(std::move(text.lines), lineCount);
  record.kept.linesAsRead.clear();
  // text.lines has been moved from by now, so the number of line ends bounds the loop instead.
  for (int n = 1; n <= lineCount && n <= static_cast<int>(text.ends.size()); ++n) {
    record.kept.linesAsRead.push_back(lines.Raw(n));
  }
  // The record may already have been decoded from another file, as USERINFO.DAT's is from
  // DOOR.SYS. Old decoded lines must not be compared with the new file's.
  record.kept.linesAsDecoded.clear();
  return lines;
}

void KeepLinesAsDecoded(record::CallerSession& record, LinesOfRecord lines) {
  // A copy, since the record's own timeLeft must stay as it is.
  record::CallerSession asRead = record;
  // Before the first time update the time left is what the BBS gave.
  asRead.timeLeft = asRead.minutesLeft;
  record.kept.linesAsDecoded = lines(asRead);
}

const std::string& LineAsRead(const record::CallerSession& record, int n) {
  static const std::string kNone;
  const auto& lines = record.kept.linesAsRead;
  if (n < 1 || static_cast<std::size_t>(n) > lines.size()) return kNone;
  return lines[static_cast<std::size_t>(n - 1)];
}

FileWanted DropFile(const record::CallerSession& record, common::ErrorLocation location) {
  return {.path = record.dropFilePath, .missingLocation = location};
}

void PortFromText(record::CallerSession& record, std::string_view text) {
  // "COM2" gives "2" and port 2. A text of three characters or fewer has no number part and ends
  // up as a local session.
  const int port = record::TextToNumber16(text.size() > 3 ? text.substr(3) : std::string_view{});
  if (port < 1 || port > 15) {
    record.comPort = 0;
    record.localMode = true;
    record.connectSpeed = "LOCAL";
  } else {
    // A valid port leaves localMode and connectSpeed as they were.
    record.comPort = port;
  }
}

void LoginFromClock(record::CallerSession& record, const platform::LocalTime& now) {
  record.loginTime = platform::HourMinuteText(now);
  record.loginMinute = record::LoginMinuteOf(record.loginTime);
}

void LoginFromText(record::CallerSession& record, std::string_view text) {
  // Cut first, trimmed second: " 9:25:10" becomes " 9:25" and then "9:25".
  record.loginTime = TrimBlanks(text.substr(0, 5));
  record.loginMinute = record::LoginMinuteOf(record.loginTime);
}

std::string DropFileBytes(const record::CallerSession& record, std::vector<std::string> lines,
                          LineCounts counts) {
  const auto& asRead = record.kept.linesAsRead;
  const auto& asDecoded = record.kept.linesAsDecoded;
  // Where the format writes fewer lines than the BBS wrote (a DOOR.SYS whose
  // main folder line is empty), the BBS's further lines still come back.
  lines.resize(std::min(lines.size(), std::max(counts.written, asRead.size())));
  for (std::size_t i = 0; i < lines.size() && i < asRead.size() && i < asDecoded.size(); ++i) {
    // If "060" was read and decoded to 60, the writer makes "60" both times and "060" goes back.
    // Once the value is 55, the lines differ and "55" is written.
    if (lines[i] == asDecoded[i]) lines[i] = asRead[i];
  }
  const auto& extra = record.kept.extraLines;
  if (!extra.empty()) {
    // Lines some BBSes add after the format's own come back where they stood.
    if (lines.size() < static_cast<std::size_t>(counts.lineCount)) {
      // The padding puts the first extra line at position lineCount + 1 even when fewer lines are
      // written.
      lines.resize(static_cast<std::size_t>(counts.lineCount));
    }
    lines.insert(lines.end(), extra.begin(), extra.end());
  }
  return JoinLines(lines, record.kept.lineEnds);
}

std::vector<FileWrite> WholeDropFile(const record::CallerSession& record,
                                     std::vector<std::string> lines, LineCounts counts) {
  return {{.path = record.dropFilePath, .bytes = DropFileBytes(record, std::move(lines), counts)}};
}

}  // namespace dalwick::dropfile

// The text drop-file readers' shared line access and conversions.
#include "dropfile/getsys_lines.h"

#include "console/error_handler.h"
#include "dropfile/dropfile_text.h"
#include "platform/clock.h"

namespace dalwick::dropfile {

// Reads a text drop file whole and hands it out as numbered lines, while its line ends and surplus
// lines go into the session record. ReadDropFileLines comes first; a lookup on its result needs no
// check for a short file, since an absent line reads as empty. The port and login helpers set
// record fields that have to agree with each other.
DropFileLines::DropFileLines(std::vector<std::string> lines, int lineCount)
    : lines_(std::move(lines)) {
  if (lines_.size() > static_cast<size_t>(lineCount)) lines_.resize(static_cast<size_t>(lineCount));
}

const std::string& DropFileLines::Raw(int n) const {
  // Returning a member and not a temporary keeps the reference valid as long as this object lives.
  if (n < 1 || static_cast<size_t>(n) > lines_.size()) return empty_;
  return lines_[static_cast<size_t>(n - 1)];
}

std::string DropFileLines::Line(int n) const {
  return TrimBlanks(Raw(n));
}

std::int32_t DropFileLines::Number(int n) const {
  return record::TextToNumber(Raw(n));
}

std::int16_t DropFileLines::Number16(int n) const {
  return record::TextToNumber16(Raw(n));
}

bool DropFileLines::Yes(int n) const {
  return Line(n) == "Y";
}

DropFileLines ReadDropFileLines(DropFileContext& ctx, int lineCount) {
  record::CallerSession& record = ctx.record();
  const std::string hostPath = ctx.files.HostPath(record.dropFilePath);
  const std::string bytes =
      console::Trap(ctx.console, 0, [&] { return platform::ReadWholeFile(hostPath); });
  TextLines text = SplitLines(bytes);
  record.kept.lineEnds = text.ends;
  // Without this, a record already filled from another file would keep that file's extra lines
  // when this one has none.
  record.kept.extraLines.clear();
  if (text.lines.size() > static_cast<size_t>(lineCount)) {
    record.kept.extraLines.assign(text.lines.begin() + lineCount, text.lines.end());
  }
  return DropFileLines(std::move(text.lines), lineCount);
}

void PortFromText(record::CallerSession& record, std::string_view text) {
  // "COM1" gives 1 and "COM0" gives 0, which makes the session local. The size test matters
  // because substr(3) throws on a text shorter than three characters.
  const std::int16_t port =
      record::TextToNumber16(text.size() > 3 ? text.substr(3) : std::string_view{});
  if (port < 1 || port > 15) {
    record.comPort = 0;
    record.localMode = true;
    record.connectSpeed = "LOCAL";
  } else {
    record.comPort = port;
  }
}

void LoginFromClock(DropFileContext& ctx) {
  record::CallerSession& record = ctx.record();
  record.loginTime = platform::HourMinuteText(ctx.console.clock.Now());
  record.loginMinute = record::LoginMinuteOf(record.loginTime);
}

void LoginFromText(record::CallerSession& record, std::string_view text) {
  // "14:30:05" is cut to "14:30", which is minute 870; a shorter text is taken whole.
  record.loginTime = TrimBlanks(text.substr(0, 5));
  record.loginMinute = record::LoginMinuteOf(record.loginTime);
}

}  // namespace dalwick::dropfile

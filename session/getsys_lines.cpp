// The text drop-file readers' shared line access and conversions.
#include "session/getsys_lines.h"

#include "console/error_handler.h"
#include "platform/clock.h"
#include "session/dropfile_text.h"

namespace dalwick::session {

// Input longer than the format is cut to lineCount lines. A shorter file keeps its own size, so
// lines_.size() may be below lineCount and Raw has to check the range.
DropFileLines::DropFileLines(std::vector<std::string> lines, int lineCount)
    : lines_(std::move(lines)) {
  if (lines_.size() > static_cast<size_t>(lineCount)) lines_.resize(static_cast<size_t>(lineCount));
}

const std::string& DropFileLines::Raw(int n) const {
  // Line numbers are 1-based. A line the file doesn't have reads as empty text, so readers can ask
  // for every line of the format.
  if (n < 1 || static_cast<size_t>(n) > lines_.size()) return empty_;
  return lines_[static_cast<size_t>(n - 1)];
}

std::string DropFileLines::Line(int n) const {
  return TrimBlanks(Raw(n));
}

std::int32_t DropFileLines::Number(int n) const {
  return TextToNumber(Raw(n));
}

std::int16_t DropFileLines::Number16(int n) const {
  return TextToNumber16(Raw(n));
}

bool DropFileLines::Yes(int n) const {
  return Line(n) == "Y";
}

DropFileLines ReadDropFileLines(SessionContext& ctx, int lineCount) {
  CallerSession& record = ctx.record();
  const std::string hostPath = ctx.files.HostPath(record.dropFilePath);
  const std::string bytes =
      console::Trap(ctx.console, 0, [&] { return platform::ReadWholeFile(hostPath); });
  TextLines text = SplitLines(bytes);
  record.kept.lineEnds = text.ends;
  record.kept.extraLines.clear();
  if (text.lines.size() > static_cast<size_t>(lineCount)) {
    // The extra lines are copied out here because the next statement moves text.lines away and the
    // constructor drops everything past lineCount.
    record.kept.extraLines.assign(text.lines.begin() + lineCount, text.lines.end());
  }
  return DropFileLines(std::move(text.lines), lineCount);
}

void PortFromText(CallerSession& record, std::string_view text) {
  // The number starts after a three-character prefix: "COM2" passes "2" on. Text of three
  // characters or fewer passes an empty view, since substr(3) would throw on anything shorter than
  // three.
  const std::int16_t port = TextToNumber16(text.size() > 3 ? text.substr(3) : std::string_view{});
  if (port < 1 || port > 15) {
    record.comPort = 0;
    record.localMode = true;
    record.connectSpeed = "LOCAL";
  } else {
    record.comPort = port;
  }
}

std::int16_t LoginMinuteFromText(std::string_view time) {
  const std::string_view first5 = time.substr(0, 5);
  // The minutes are the last two of the first five characters: "14:05" gives 14 * 60 + 5 = 845.
  const std::string_view minutes = first5.size() > 2 ? first5.substr(first5.size() - 2) : first5;
  return static_cast<std::int16_t>(TextToNumber(first5.substr(0, 2)) * 60 + TextToNumber(minutes));
}

void LoginFromClock(SessionContext& ctx) {
  CallerSession& record = ctx.record();
  record.loginTime = platform::HourMinuteText(ctx.console.clock.Now());
  record.loginMinute = LoginMinuteFromText(record.loginTime);
}

void LoginFromText(CallerSession& record, std::string_view text) {
  record.loginTime = TrimBlanks(text.substr(0, 5));
  record.loginMinute = LoginMinuteFromText(record.loginTime);
}

}  // namespace dalwick::session

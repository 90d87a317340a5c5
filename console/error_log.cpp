// TOLVANE.ERR, the door's error log: where it is and its two kinds of line.
#include "console/error_log.h"

#include "platform/files/file_names.h"
#include "platform/files/line_append.h"

namespace dalwick::console {
namespace {

// Both lines end the same way: the date and time the line is written.
std::string Stamp(const platform::LocalTime& now) {
  return " ON " + platform::DateText(now) + " AT " + platform::TimeText(now) + "\r\n";
}

}  // namespace

std::string PrintNumber(long value) {
  std::string text = value < 0 ? "-" : " ";
  text += std::to_string(value < 0 ? -value : value);
  text += ' ';
  return text;
}

std::string HandlerErrorLine(int errNumber, int lineNumber, const platform::LocalTime& now) {
  return "Tolvane: ERROR # " + PrintNumber(errNumber) + " in Line" + PrintNumber(lineNumber) +
         Stamp(now);
}

std::string PendingErrorLine(int errNumber, long lineNumber, const platform::LocalTime& now) {
  return "Tolvane: ERROR # " + PrintNumber(errNumber) + " AT LINE " + PrintNumber(lineNumber) +
         Stamp(now);
}

std::string ErrorLogPath(const Console& console) {
  if (console.files != nullptr) return console.files->HostPath(kErrorLogName);
  return platform::FileNames().HostPath(kErrorLogName);
}

void AppendErrorLog(const Console& console, std::string_view line) {
  platform::AppendLine(ErrorLogPath(console), line);
}

}  // namespace dalwick::console

// DORINFOx.DEF, both ways: 13 lines (x the node digit, or none).
#include "dropfile/dropfile_text.h"
#include "dropfile/text_lines.h"

namespace dalwick::dropfile {
namespace {

// A number with one leading blank when it is 0 or more, as DORINFOx.DEF has them.
std::string SignBlank(long long value) {
  // A value of 110 becomes " 110" and -1 becomes "-1": the minus sign takes the place of the
  // blank.
  std::string text = value >= 0 ? " " : "";
  text += Decimal(value);
  return text;
}

// Every line of the format, from the session's values; line 13, which the
// door never interprets, as it was read.
std::vector<std::string> DorInfoLines(const record::CallerSession& r) {
  return {
      r.systemName.substr(0, r.systemName.find_last_not_of(' ') + 1),
      r.dropSysopFirstName,
      r.dropSysopLastName,
      r.localMode ? "COM0" : r.comPortText,
      r.dorInfoBaudLine,
      r.recordLockingText,
      r.firstName,
      r.lastName,
      r.city,
      r.graphicsModeText,
      SignBlank(r.securityLevel),
      SignBlank(r.timeLeft),
      LineAsRead(r, 13),
  };
}

}  // namespace

Decoding DecodeDorInfo(record::CallerSession r, const DecodeInput& input) {
  r.dropFileType = record::DropFileType::kDorInfo;
  const std::string* bytes = input.File(0);
  if (bytes == nullptr) return DropFile(r, common::ErrorLocation::kDorinfoDef);
  const DropFileLines f = LinesOf(r, *bytes, 13);

  r.systemName = f.Line(1);
  r.dropSysopFirstName = f.Line(2);
  r.dropSysopLastName = f.Line(3);
  r.comPortText = f.Line(4);
  r.dorInfoBaudLine = f.Line(5);
  const size_t blank = r.dorInfoBaudLine.find(' ');
  if (blank != std::string::npos) r.connectSpeed = r.dorInfoBaudLine.substr(0, blank);
  PortFromText(r, r.comPortText);
  r.recordLockingText = f.Line(6);
  r.firstName = f.Line(7);
  r.lastName = f.Line(8);
  r.userName = r.firstName + " " + r.lastName;
  r.city = f.Line(9);
  r.graphicsModeText = f.Line(10);
  r.colorMode = r.graphicsModeText != "0";
  r.securityLevel = f.Number(11);
  r.minutesLeft = f.Number16(12);

  // DORINFO3.DEF is node 3; DORINFO.DEF names no node.
  const std::string& path = r.dropFilePath;
  const std::string last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
  r.nodeNumber = last12.size() >= 8 ? record::TextToNumber16(last12.substr(7, 1)) : 0;
  if (r.nodeNumber < 1) r.nodeNumber = 1;
  r.screenDisplay = true;
  r.dteSpeed = r.connectSpeed;
  LoginFromClock(r, input.now);
  r.timesOn = 1;
  r.lastDateOn = "01-01-80";
  KeepLinesAsDecoded(r, DorInfoLines);
  return r;
}

std::vector<FileWrite> EncodeDorInfo(const record::CallerSession& r, const platform::LocalTime&) {
  // Line 13 is the optional last line, written when it holds something.
  return WholeDropFile(
      r, DorInfoLines(r),
      {.written = TrimBlanks(LineAsRead(r, 13)).empty() ? 12u : 13u, .lineCount = 13});
}

}  // namespace dalwick::dropfile

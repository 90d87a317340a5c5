// DOOR.SYS, both ways: 52 lines, of which BBSes often write only the first 31
// or 33; written back with 32 lines always, 33 with a main folder, 52 with both,
// and never fewer than the BBS wrote.
#include <algorithm>

#include "dropfile/dropfile_text.h"
#include "dropfile/text_lines.h"

namespace dalwick::dropfile {
namespace {

// Turns DOOR.SYS text into a caller session and the session back into lines. DecodeDoorSys reads
// each line by its 1-based number, and DoorSysLines lists the same values in the same order for
// EncodeDoorSys, so a field moved in one must move in the other. DecodeDoorSys also hands
// DoorSysLines to KeepLinesAsDecoded as its last step, when the fields are final. How many of the
// 52 lines go back depends on the two folder paths.
constexpr int kDoorSysLines = 52;

// MM/DD/YY (or MM-DD-YY) as MM-DD-YY.
std::string DashedDate(const std::string& line) {
  if (line.empty()) return {};
  // Taking the year from the end lets 12/24/2026 and 12/24/26 both give 12-24-26. The size test
  // keeps size() - 2 from wrapping on a one-character line.
  const std::string last2 = line.size() >= 2 ? line.substr(line.size() - 2) : line;
  // Works by position, whatever the separators are; without the size test, substr(3, 2) would
  // throw on a line of one or two characters.
  return line.substr(0, 2) + "-" + (line.size() > 3 ? line.substr(3, 2) : "") + "-" + last2;
}

// Every line of the format, from the session's values.
std::vector<std::string> DoorSysLines(const record::CallerSession& r) {
  // Entry n is line n of the file. For conferenceExited, a text of blanks alone makes
  // find_first_not_of return npos, which substr would throw on; std::min turns that into the
  // text's size, giving an empty line.
  return {
      r.comPortText,
      r.baudText,
      Decimal(r.dataBits),
      Decimal(r.nodeNumber),
      r.dteSpeed,
      YesNo(r.screenDisplay),
      YesNo(r.printerOn),
      YesNo(r.pageBell),
      YesNo(r.callerAlarm),
      r.userName,
      r.city,
      r.homePhone,
      r.dataPhone,
      r.password,
      Decimal(r.securityLevel),
      Decimal(r.timesOn),
      r.lastDateOn,
      // Seconds left: the minutes of line 19 in seconds, not the BBS's figure from before the door.
      Decimal(r.timeLeft * 60),
      Decimal(r.timeLeft),
      r.graphicsModeText,
      Decimal(r.pageLength),
      r.expertMode,
      r.conferencesRegistered,
      r.conferenceExited.substr(
          std::min(r.conferenceExited.find_first_not_of(' '), r.conferenceExited.size())),
      r.expirationDate,
      Decimal(r.userRecordNumber),
      r.defaultProtocol,
      Decimal(r.uploads),
      Decimal(r.downloads),
      Decimal(r.dailyDownloadK),
      Decimal(r.dailyDownloadLimitK),
      r.birthDate,
      r.mainDirPath,
      r.genDirPath,
      r.doorSysSysopName,
      r.alias,
      r.eventTime,
      YesNo(r.errorCorrected),
      r.ansiNgText,
      r.recordLockingText,
      Decimal(r.defaultColor),
      Decimal(r.timeCredits),
      r.lastNewFilesScanDate,
      r.loginTime,
      r.lastCallTime,
      Decimal(r.maxDailyFiles),
      Decimal(r.filesDownloadedToday),
      Decimal(r.totalUploadK),
      Decimal(r.totalDownloadK),
      r.comment,
      Decimal(r.doorsOpened),
      Decimal(r.messagesLeft),
  };
}

// Line 33 goes back with a main folder, lines 34 to 52 with both folders.
std::size_t DoorSysLinesWritten(const record::CallerSession& r) {
  // Tested first, so a session with genDirPath but no mainDirPath still gives 32.
  if (r.mainDirPath.empty()) return 32;
  return r.genDirPath.empty() ? 33 : kDoorSysLines;
}

}  // namespace

Decoding DecodeDoorSys(record::CallerSession r, const DecodeInput& input) {
  r.dropFileType = record::DropFileType::kDoorSys;
  const std::string* bytes = input.File(0);
  if (bytes == nullptr) return DropFile(r, common::ErrorLocation::kDoorSys);
  const DropFileLines f = LinesOf(r, *bytes, kDoorSysLines);

  r.comPortText = f.Line(1);
  if (UpperCase(r.comPortText) == "LOCAL") r.comPortText = "COM0:";
  r.baudText = f.Line(2);
  r.connectSpeed = r.baudText;
  PortFromText(r, r.comPortText);
  r.dataBits = f.Number16(3);
  r.nodeNumber = f.Number16(4);
  r.dteSpeed = f.Line(5);
  r.screenDisplay = f.Yes(6);
  r.printerOn = f.Yes(7);
  r.pageBell = f.Yes(8);
  r.callerAlarm = f.Yes(9);
  r.userName = f.Line(10);
  r.city = f.Line(11);
  r.homePhone = f.Line(12);
  r.dataPhone = f.Line(13);
  r.password = f.Line(14);
  r.securityLevel = f.Number(15);
  r.timesOn = f.Number16(16);
  r.lastDateOn = DashedDate(f.Line(17));
  r.secondsLeftText = f.Line(18);
  r.minutesLeft = f.Number16(19);
  // Upper case first, so that "gr" or "rip" also turns colorMode on below.
  r.graphicsModeText = UpperCase(f.Line(20));
  r.colorMode = r.graphicsModeText == "GR" || r.graphicsModeText == "RIP";
  r.pageLength = f.Number16(21);
  r.expertMode = f.Line(22);
  r.conferencesRegistered = f.Line(23);
  r.conferenceExited = f.Line(24);
  r.expirationDate = f.Line(25);
  r.userRecordNumber = f.Number(26);
  r.defaultProtocol = f.Line(27);
  r.uploads = f.Number(28);
  r.downloads = f.Number(29);
  r.dailyDownloadK = f.Number(30);
  r.dailyDownloadLimitK = f.Number(31);
  r.birthDate = f.Line(32);
  r.mainDirPath = f.Line(33);
  r.genDirPath = f.Line(34);
  r.doorSysSysopName = f.Line(35);
  r.alias = f.Line(36);
  r.eventTime = f.Line(37);
  r.errorCorrected = f.Yes(38);
  r.ansiNgText = f.Line(39);
  r.recordLockingText = f.Line(40);
  r.recordLocking = r.recordLockingText == "Y";
  r.defaultColor = f.Number16(41);
  r.timeCredits = f.Number16(42);
  r.lastNewFilesScanDate = f.Line(43);
  r.loginTime = f.Line(44);
  // Minutes since midnight: 14:30 gives 14 * 60 + 30 = 870.
  r.loginMinute = record::LoginMinuteOf(r.loginTime);
  r.lastCallTime = f.Line(45);
  r.maxDailyFiles = f.Number(46);
  r.filesDownloadedToday = f.Number(47);
  r.totalUploadK = f.Number(48);
  r.totalDownloadK = f.Number(49);
  r.comment = f.Line(50);
  r.doorsOpened = f.Number16(51);
  r.messagesLeft = f.Number(52);

  if (r.loginTime.empty()) LoginFromClock(r, input.now);
  KeepLinesAsDecoded(r, DoorSysLines);
  return r;
}

std::vector<FileWrite> EncodeDoorSys(const record::CallerSession& r, const platform::LocalTime&) {
  return WholeDropFile(r, DoorSysLines(r),
                       {.written = DoorSysLinesWritten(r), .lineCount = kDoorSysLines});
}

}  // namespace dalwick::dropfile

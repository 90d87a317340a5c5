// The text drop-file readers other than DOOR.SYS: CALLINFO.BBS, DORINFOx.DEF,
// SFDOORS.DAT, USERINFO.DAT, GTUSER.BBS and TRIBBS.SYS.
#include <algorithm>
#include <array>
#include <limits>

#include "dropfile/dropfile_text.h"
#include "dropfile/getsys.h"
#include "dropfile/getsys_lines.h"
#include "platform/clock.h"

namespace dalwick::dropfile {
namespace {

// Works on its own copy and swaps every match, so the caller's text keeps its original characters.
std::string Replaced(std::string text, char from, char to) {
  std::replace(text.begin(), text.end(), from, to);
  return text;
}

// Values outside 16 bits stop at the nearest limit instead of wrapping: 40000 becomes 32767, not a
// negative number.
std::int16_t Clamp16(long long value) {
  return static_cast<std::int16_t>(std::clamp<long long>(
      value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// Splits at the first blank only, so "ANN B COLE" gives "ANN" and "B COLE". A name without a blank
// leaves both parts as they were.
void SplitSysopName(record::CallerSession& r) {
  const size_t blank = r.sysopName.find(' ');
  if (blank == std::string::npos) return;
  r.sysopFirstName = r.sysopName.substr(0, blank);
  r.sysopLastName = r.sysopName.substr(blank + 1);
}

}  // namespace

void ReadCallInfo(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  r.dropFileType = record::DropFileType::kCallInfo;
  CheckDropFileExists(ctx, r.dropFilePath, 20);
  const DropFileLines f = ReadDropFileLines(ctx, 36);

  r.userName = f.Line(1);
  static constexpr std::array<const char*, 5> kSpeeds = {"2400", "300", "1200", "9600", "19200"};
  const std::string code = f.Line(2);
  // The code is an index into kSpeeds, which is not in order of speed: "0" is 2400, "1" is 300,
  // "3" is 9600. Testing the length first keeps code[0] off an empty text. "5" means local, and
  // other text is taken as the speed itself.
  if (code.size() == 1 && code[0] >= '0' && code[0] <= '4') {
    r.connectSpeed = kSpeeds[static_cast<size_t>(code[0] - '0')];
  } else if (code == "5") {
    r.connectSpeed = "LOCAL";
    r.localMode = true;
  } else {
    r.connectSpeed = code;
  }
  r.city = f.Line(3);
  r.securityLevel = f.Number(4);
  r.minutesLeft = f.Number16(5);
  r.graphicsModeText = f.Line(6);
  r.colorMode = r.graphicsModeText == "COLOR";
  r.password = f.Line(7);
  r.userRecordNumber = f.Number16(8);
  r.minutesUsed = f.Number16(9);
  r.callInfoLine10 = f.Line(10);
  r.loginTimeText = f.Line(11);
  LoginFromText(r, r.loginTimeText);
  r.conferencesRegistered = f.Line(12);
  r.filesDownloadedToday = f.Number(13);
  r.dailyDownloadLimitK = f.Number(14);
  r.dailyDownloadK = f.Number(15);
  r.callInfoLine16 = f.Number(16);
  r.homePhone = f.Line(17);
  r.lastDateOnText = f.Line(18);
  // Asking for eight characters of a shorter or empty text gives what there is. "12/21/93" becomes
  // "12-21-93" here, while lastDateOnText keeps its slashes.
  r.lastDateOn = Replaced(r.lastDateOnText.substr(0, 8), '/', '-');
  r.expertMode = f.Line(19);
  r.defaultProtocol = f.Line(20);
  r.lastNewFilesScanDate = f.Line(21);
  r.timesOn = f.Number16(22);
  r.pageLength = f.Number16(23);
  r.callInfoLine24 = f.Line(24);
  r.uploads = f.Number(25);
  r.downloads = f.Number(26);
  r.callInfoLine27 = f.Line(27);
  r.connectionType = f.Line(28);
  // Must come after the speed code: a code of "3" with a connection type of "Local" ends as LOCAL,
  // not 9600.
  if (UpperCase(r.connectionType) == "LOCAL") {
    r.connectSpeed = "LOCAL";
    r.localMode = true;
  }
  r.comPortText = f.Line(29);
  PortFromText(r, r.comPortText);
  r.birthDate = f.Line(30);
  r.nodeNumber = 1;
  if (!f.Line(31).empty()) r.dteSpeed = f.Line(31);
  if (!f.Line(32).empty()) r.callInfoLine32 = f.Line(32);
  if (!f.Line(33).empty()) {
    r.connectionText = f.Line(33);
    r.errorCorrected = r.connectionText.find("MNP") != std::string::npos;
  }
  if (!f.Line(34).empty()) r.callInfoLine34 = f.Line(34);
  if (!f.Line(35).empty()) r.nodeNumber = std::max<std::int16_t>(f.Number16(35), 1);
  if (!f.Line(36).empty()) r.callInfoLine36 = f.Line(36);

  r.screenDisplay = true;
}

// The file carries one speed, no logon time and no call history, so after the 13 lines the rest is
// derived from the file name and the clock or set to fixed values.
void ReadDorInfo(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  r.dropFileType = record::DropFileType::kDorInfo;
  CheckDropFileExists(ctx, r.dropFilePath, 40);
  const DropFileLines f = ReadDropFileLines(ctx, 13);

  r.systemName = f.Line(1);
  r.dropSysopFirstName = f.Line(2);
  r.dropSysopLastName = f.Line(3);
  r.comPortText = f.Line(4);
  r.dorInfoBaudLine = f.Line(5);
  // Only the part before the first blank is the speed, so "19200 BAUD" gives "19200". Without a
  // blank, connectSpeed keeps its earlier value.
  const size_t blank = r.dorInfoBaudLine.find(' ');
  if (blank != std::string::npos) r.connectSpeed = r.dorInfoBaudLine.substr(0, blank);
  PortFromText(r, r.comPortText);
  r.recordLockingText = f.Line(6);
  r.firstName = f.Line(7);
  r.lastName = f.Line(8);
  r.userName = r.firstName + " " + r.lastName;
  r.city = f.Line(9);
  r.graphicsModeText = f.Line(10);
  // Any value but "0" turns colour on, an empty line included.
  r.colorMode = r.graphicsModeText != "0";
  r.securityLevel = f.Number(11);
  r.minutesLeft = f.Number16(12);
  r.optionalLastLine = f.Line(13);

  // DORINFO3.DEF is node 3; DORINFO.DEF names no node.
  const std::string& path = r.dropFilePath;
  // DORINFO3.DEF is 12 characters long, which puts the node digit at index 7 of the path's tail.
  // The length test on the next line matters because substr throws when its start lies past the
  // end.
  const std::string last12 = path.size() > 12 ? path.substr(path.size() - 12) : path;
  r.nodeNumber = last12.size() >= 8 ? record::TextToNumber16(last12.substr(7, 1)) : 0;
  if (r.nodeNumber < 1) r.nodeNumber = 1;
  r.screenDisplay = true;
  // Has to follow the parsing of the baud line, since it copies that result.
  r.dteSpeed = r.connectSpeed;
  LoginFromClock(ctx);
  r.timesOn = 1;
  r.lastDateOn = "01-01-80";
}

// The date, logon and call-count defaults go in first; the lines read afterwards then overwrite
// what they carry, such as the logon time.
void ReadSfDoors(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  r.dropFileType = record::DropFileType::kSfDoors;
  CheckDropFileExists(ctx, r.dropFilePath, 120);
  r.screenDisplay = true;
  const std::string today = platform::DateText(ctx.console.clock.Now());
  // Keeps the month and day with their dashes and the last two digits of the year: 12-21-1993
  // becomes 12-21-93.
  r.lastDateOn = today.substr(0, 6) + today.substr(today.size() - 2);
  LoginFromClock(ctx);
  r.timesOn = 1;
  const DropFileLines f = ReadDropFileLines(ctx, 33);

  r.userRecordNumber = f.Number16(1);
  r.userName = f.Line(2);
  r.password = f.Line(3);
  r.firstName = f.Line(4);
  // A speed of 0 marks a local caller. The exact spelling "LOCAL" matters, because start-up
  // compares connectSpeed with it to set localMode.
  r.connectSpeed = f.Number(5) != 0 ? f.Line(5) : "LOCAL";
  r.comPort = f.Number16(6);
  r.minutesLeft = f.Number16(7);
  r.sfDoorsLine8 = f.Number(8);
  r.sfDoorsLine9 = f.Line(9);
  r.ansiText = f.Line(10);
  // Only switches the two flags on; other text leaves them as they were.
  if (UpperCase(r.ansiText) == "TRUE") {
    r.ansiGraphics = true;
    r.colorMode = true;
  }
  r.securityLevel = f.Number(11);
  r.uploads = f.Number(12);
  r.downloads = f.Number(13);
  r.timeAllowed = f.Number16(14);
  // For 50719 the hours are 50719 / 3600 = 14, and the 319 seconds left make 5 minutes, so the
  // time reads 14:5.
  r.loginSeconds = f.Number(15);
  // The logon time in seconds since midnight, shown without leading zeros (09:05 is 9:5).
  r.loginTime =
      std::to_string(r.loginSeconds / 3600) + ":" + std::to_string(r.loginSeconds % 3600 / 60);
  r.sfDoorsLine16 = f.Number(16);
  r.sfDoorsLine17 = f.Line(17);
  r.sfDoorsLine18 = f.Line(18);
  r.sfDoorsLine19 = f.Line(19);
  r.sfDoorsLine20 = f.Line(20);
  r.errorCorrected = UpperCase(f.Line(21)) == "TRUE";
  r.sfDoorsLine22 = f.Line(22);
  r.sfDoorsLine23 = f.Line(23);
  r.nodeNumber = f.Number16(24);
  r.sfDoorsLine25 = f.Number(25);
  r.filesDownloadedToday = f.Number(26);
  r.dailyDownloadLimitK = f.Number(27);
  r.dailyDownloadK = f.Number(28);
  r.totalUploadK = f.Number(29);
  r.totalDownloadK = f.Number(30);
  r.homePhone = f.Line(31);
  r.city = f.Line(32);
  if (!f.Line(33).empty()) r.optionalLastLine = f.Line(33);
}

void ReadUserInfo(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  r.dropFileType = record::DropFileType::kUserInfo;
  CheckDropFileExists(ctx, r.dropFilePath, 75);
  const DropFileLines f = ReadDropFileLines(ctx, 19);

  r.userName = f.Line(1);
  r.connectSpeed = f.Line(2);
  r.callInfoLine27 = f.Line(3);
  r.ansiNgText = f.Line(4);
  r.errorCorrected = f.Yes(5);
  r.loginTimeText = f.Line(6);
  LoginFromText(r, r.loginTimeText);
  r.callInfoLine10 = f.Line(7);
  r.minutesLeft = f.Number16(8);
  r.userInfoLine9 = f.Line(9);
  r.lastConference = f.Number16(10);
  r.userInfoLine11 = f.Number16(11);
  r.userInfoLine12 = f.Line(12);
  r.userInfoLine13 = f.Number16(13);
  r.callInfoLine36 = f.Line(14);
  r.alias = f.Line(15);
  r.hangUpText = f.Line(16);
  r.userInfoLine17 = f.Number(17);
  r.userInfoLine18 = f.Number(18);
  r.lastNewFilesScanDate = f.Line(19);
}

// The fields are found by counting blanks, except the security level, which is the first
// character, and the logon time, which is the last five.
void ReadGtUser(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  r.dropFileType = record::DropFileType::kGtUser;
  CheckDropFileExists(ctx, r.dropFilePath, 45);
  const DropFileLines f = ReadDropFileLines(ctx, 1);
  const std::string line = f.Line(1);

  const unsigned char c = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
  // The three ranges join without overlap, and a later character means a lower level: "0" to "9"
  // give 62 to 53, "A" to "Z" 52 to 27, "a" to "z" 26 to 1. Anything else, an empty line included,
  // gives 63.
  if (c >= '0' && c <= '9')
    r.securityLevel = 110 - c;
  else if (c >= 'A' && c <= 'Z')
    r.securityLevel = 117 - c;
  else if (c >= 'a' && c <= 'z')
    r.securityLevel = 123 - c;
  else
    r.securityLevel = 63;

  // Blank k (1-based position, 0 when missing): each searched from one past
  // the one before, the seventh from two past the sixth. A line with too few
  // blanks leaves the fields from the first missing blank on empty.
  std::array<size_t, 10> blank{};
  // In "5 JOHN SMITH ..." the blanks at indexes 1 and 6 are stored as 2 and 7, each also the index
  // where the next field starts. The extra step for the seventh keeps a blank that opens the date
  // field from being taken as its end.
  for (size_t k = 1; k < blank.size(); ++k) {
    const size_t from = k == 1 ? 0 : blank[k - 1] + (k == 7 ? 1 : 0);
    if (k > 1 && blank[k - 1] == 0) break;
    const size_t at = from < line.size() ? line.find(' ', from) : std::string::npos;
    if (at == std::string::npos) break;
    blank[k] = at + 1;
  }
  // Field k lies between blanks k and k + 1: with 2 and 7 it is the four characters from index 2,
  // "JOHN". The largest valid k is 8, as blank has no entry past 9.
  auto field = [&](size_t k) -> std::string {
    if (blank[k] == 0 || blank[k + 1] == 0) return {};
    return TrimBlanks(std::string_view(line).substr(blank[k], blank[k + 1] - blank[k] - 1));
  };

  r.firstName = field(1);
  // A blank would end the field, so a last name of several words arrives as "SMITH;JR".
  r.lastName = Replaced(field(2), ';', ' ');
  r.userName = r.firstName + " " + r.lastName;
  const std::string speed = field(4);
  const size_t comma = speed.find(',');
  if (comma != std::string::npos) {
    r.dteSpeed = TrimBlanks(speed.substr(0, comma));
    r.connectSpeed = TrimBlanks(speed.substr(comma + 1));
  } else {
    r.connectSpeed = speed;
  }
  // Comes after the comma split so that it overrides the connect speed; a DTE speed found there
  // stays.
  if (speed.find("LOCAL") != std::string::npos) {
    r.connectSpeed = "LOCAL";
    r.localMode = true;
  }
  r.colorMode = field(5) == "ANSI";
  r.lastDateOn = field(6);
  const long long allowedA = record::TextToNumber(field(7));
  const long long allowedB = record::TextToNumber(field(8));
  r.loginTime = line.size() >= 5 ? line.substr(line.size() - 5) : line;
  r.loginMinute = record::LoginMinuteOf(r.loginTime);

  // A caller who logged on before midnight has been on since then, not for minus a day.
  long long sinceLogon = platform::MinuteOfDay(ctx.console.clock) - r.loginMinute;
  // With a logon at 23:50 (1430) and the clock at 00:10 (10), -1420 becomes 20 minutes.
  if (sinceLogon < 0) sinceLogon += 1440;
  // The smaller allowance counts: 60 and 45 with 25 minutes gone leave 20. The result is negative
  // once the time is used up.
  r.minutesLeft = Clamp16(std::min(allowedA, allowedB) - sinceLogon);
  r.screenDisplay = true;
}

// Names and speeds are derived as their lines are read, so a line must be stored before the step
// that uses it. Values the 18 lines lack get the clock or fixed defaults at the end.
void ReadTriBbs(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  r.dropFileType = record::DropFileType::kTriBbs;
  CheckDropFileExists(ctx, r.dropFilePath, 73);
  const DropFileLines f = ReadDropFileLines(ctx, 18);

  r.userRecordNumber = f.Number16(1);
  r.userName = f.Raw(2);
  const size_t blank = r.userName.find(' ');
  if (blank != std::string::npos) r.firstName = r.userName.substr(0, blank);
  r.password = f.Raw(3);
  r.securityLevel = f.Number(4);
  r.expertMode = f.Line(5);
  r.ansiGraphics = f.Yes(6);
  r.minutesLeft = f.Number16(7);
  r.homePhone = f.Raw(8);
  r.city = f.Raw(9);
  r.birthDate = f.Raw(10);
  r.nodeNumber = f.Number16(11);
  r.comPort = f.Number16(12);
  r.connectSpeed = f.Line(13) == "0" ? "LOCAL" : f.Raw(13);
  // Relies on connectSpeed being set just above: "0" on both lines makes both speeds "LOCAL".
  r.dteSpeed = f.Line(14) == "0" ? r.connectSpeed : f.Raw(14);
  r.triBbsLine15 = f.Raw(15);
  r.errorCorrected = f.Yes(16);
  r.systemName = f.Raw(17);
  r.sysopName = f.Line(18);
  SplitSysopName(r);

  r.screenDisplay = true;
  LoginFromClock(ctx);
  r.timesOn = 1;
  r.lastDateOn = "01-01-80";
}

}  // namespace dalwick::dropfile

// The text drop-file writers other than DOOR.SYS: CALLINFO.BBS, DORINFOx.DEF,
// SFDOORS.DAT, USERINFO.DAT and TRIBBS.SYS (GTUSER.BBS is not returned).
#include "dropfile/dropfile_text.h"
#include "dropfile/putsys.h"
#include "dropfile/putsys_lines.h"

namespace dalwick::dropfile {
namespace {

// Only the exact text "LOCAL" is replaced; an empty speed goes out empty.
std::string ZeroWhenLocal(const std::string& speed) {
  return speed == "LOCAL" ? "0" : speed;
}

std::string TrueFalse(bool on) {
  return on ? "TRUE" : "FALSE";
}

// A number with one leading blank when it is 0 or more, as DORINFOx.DEF has them.
std::string SignBlank(long long value) {
  // The blank stands where a minus sign would: 110 becomes " 110", 0 becomes " 0" and -5 stays
  // "-5".
  std::string text = value >= 0 ? " " : "";
  text += Decimal(value);
  return text;
}

// The codes do not rise with the speed: "2400" is 0 and "300" is 1. The match is on the whole
// text, so "2400 " with a blank would not be found.
std::string SpeedCode(const std::string& speed) {
  if (speed == "2400") return "0";
  if (speed == "300") return "1";
  if (speed == "1200") return "2";
  if (speed == "9600") return "3";
  if (speed == "19200") return "4";
  if (speed == "LOCAL") return "5";
  // A speed without a code goes out as its own text, for example "14400".
  return speed;
}

}  // namespace

void WriteCallInfo(DropFileContext& ctx) {
  const record::CallerSession& r = ctx.record();
  // The position in the list is the line number in the file, so an entry added or dropped in the
  // middle shifts the lines after it. The list has 36 entries, equal to the count passed at the
  // end, and the names that carry a number stand at that line: callInfoLine24 is the 24th.
  WriteDropFileLines(ctx,
                     {
                         r.userName,
                         SpeedCode(r.connectSpeed),
                         r.city,
                         Decimal(r.securityLevel),
                         Decimal(r.timeLeft),
                         r.graphicsModeText,
                         r.password,
                         Decimal(r.userRecordNumber),
                         Decimal(r.minutesUsed),
                         r.callInfoLine10,
                         r.loginTimeText,
                         r.conferencesRegistered,
                         Decimal(r.filesDownloadedToday),
                         Decimal(r.dailyDownloadLimitK),
                         Decimal(r.dailyDownloadK),
                         Decimal(r.callInfoLine16),
                         r.homePhone,
                         r.lastDateOnText,
                         r.expertMode,
                         r.defaultProtocol,
                         r.lastNewFilesScanDate,
                         Decimal(r.timesOn),
                         Decimal(r.pageLength),
                         r.callInfoLine24,
                         Decimal(r.uploads),
                         Decimal(r.downloads),
                         r.callInfoLine27,
                         r.connectionType,
                         r.comPortText,
                         r.birthDate,
                         r.dteSpeed,
                         r.callInfoLine32,
                         r.connectionText,
                         r.callInfoLine34,
                         Decimal(r.nodeNumber),
                         r.callInfoLine36,
                     },
                     36);
}

void WriteDorInfo(DropFileContext& ctx) {
  const record::CallerSession& r = ctx.record();
  // Only trailing blanks are cut from the system name. When it is all blanks or empty,
  // find_last_not_of gives npos, npos + 1 wraps to 0 and the line is empty. A local session is
  // written as "COM0" whatever comPortText holds.
  std::vector<std::string> lines = {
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
  };
  if (!r.optionalLastLine.empty()) lines.push_back(r.optionalLastLine);
  WriteDropFileLines(ctx, std::move(lines), 13);
}

void WriteSfDoors(DropFileContext& ctx) {
  const record::CallerSession& r = ctx.record();
  // The 32 lines in file order. A local session has "0" as its speed here, where CALLINFO.BBS has
  // the code "5".
  std::vector<std::string> lines = {
      Decimal(r.userRecordNumber),
      r.userName,
      r.password,
      r.firstName,
      ZeroWhenLocal(r.connectSpeed),
      Decimal(r.comPort),
      Decimal(r.timeLeft),
      Decimal(r.sfDoorsLine8),
      r.sfDoorsLine9,
      r.ansiText,
      Decimal(r.securityLevel),
      Decimal(r.uploads),
      Decimal(r.downloads),
      Decimal(r.timeAllowed),
      Decimal(r.loginSeconds),
      Decimal(r.sfDoorsLine16),
      r.sfDoorsLine17,
      r.sfDoorsLine18,
      r.sfDoorsLine19,
      r.sfDoorsLine20,
      TrueFalse(r.errorCorrected),
      r.sfDoorsLine22,
      r.sfDoorsLine23,
      Decimal(r.nodeNumber),
      Decimal(r.sfDoorsLine25),
      Decimal(r.filesDownloadedToday),
      Decimal(r.dailyDownloadLimitK),
      Decimal(r.dailyDownloadK),
      Decimal(r.totalUploadK),
      Decimal(r.totalDownloadK),
      r.homePhone,
      r.city,
  };
  // The 33rd line is left out when empty, not written as a blank line.
  if (!r.optionalLastLine.empty()) lines.push_back(r.optionalLastLine);
  // 33 is the count with the optional line, so lines kept from beyond it start at 34 whether or
  // not that line was added.
  WriteDropFileLines(ctx, std::move(lines), 33);
}

void WriteUserInfo(DropFileContext& ctx) {
  const record::CallerSession& r = ctx.record();
  WriteDropFileLines(ctx,
                     {
                         r.userName,
                         r.connectSpeed,
                         r.callInfoLine27,
                         r.ansiNgText,
                         YesNo(r.errorCorrected),
                         r.loginTimeText,
                         r.callInfoLine10,
                         Decimal(r.timeLeft),
                         r.userInfoLine9,
                         Decimal(r.lastConference),
                         Decimal(r.userInfoLine11),
                         r.userInfoLine12,
                         Decimal(r.userInfoLine13),
                         r.callInfoLine36,
                         r.alias,
                         r.hangUpText,
                         Decimal(r.userInfoLine17),
                         Decimal(r.userInfoLine18),
                         TrimBlanks(r.lastNewFilesScanDate),
                     },
                     19);
}

void WriteTriBbs(DropFileContext& ctx) {
  const record::CallerSession& r = ctx.record();
  // 18 lines, none of them optional. Both speeds turn "LOCAL" into "0", each on its own, so a
  // local connectSpeed can stand beside a real dteSpeed. The port is the number from comPort, not
  // the text that DORINFOx.DEF gets.
  WriteDropFileLines(ctx,
                     {
                         Decimal(r.userRecordNumber),
                         r.userName,
                         r.password,
                         Decimal(r.securityLevel),
                         r.expertMode,
                         YesNo(r.ansiGraphics),
                         Decimal(r.timeLeft),
                         r.homePhone,
                         r.city,
                         r.birthDate,
                         Decimal(r.nodeNumber),
                         Decimal(r.comPort),
                         ZeroWhenLocal(r.connectSpeed),
                         ZeroWhenLocal(r.dteSpeed),
                         r.triBbsLine15,
                         YesNo(r.errorCorrected),
                         r.systemName,
                         r.sysopName,
                     },
                     18);
}

}  // namespace dalwick::dropfile

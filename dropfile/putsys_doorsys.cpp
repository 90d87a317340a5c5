// The DOOR.SYS writer: 32 lines always, 33 with a main folder, 52 with both folders.
#include "dropfile/putsys.h"
#include "dropfile/putsys_lines.h"

namespace dalwick::dropfile {

void WriteDoorSys(DropFileContext& ctx) {
  const record::CallerSession& r = ctx.record();
  // A value's place in this list is its line number in DOOR.SYS, so an entry added, dropped or
  // moved shifts all that follow. conferenceExited loses its leading blanks: "  5" is written as
  // "5". For an all-blank or empty text the search gives npos, which substr would reject by
  // throwing, so std::min brings it down to the size and the line is empty.
  std::vector<std::string> lines = {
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
      r.secondsLeftText,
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
  };
  if (!r.mainDirPath.empty()) lines.push_back(r.mainDirPath);
  if (!r.mainDirPath.empty() && !r.genDirPath.empty()) {
    const std::vector<std::string> rest = {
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
    lines.insert(lines.end(), rest.begin(), rest.end());
  }
  // 52 is the longest form: 32 fixed lines, 1 for the main folder and 19 more.
  WriteDropFileLines(ctx, std::move(lines), 52);
}

}  // namespace dalwick::dropfile

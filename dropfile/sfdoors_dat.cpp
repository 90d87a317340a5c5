// SFDOORS.DAT, both ways: 33 lines, the last only when not empty.
#include "dropfile/dropfile_text.h"
#include "dropfile/text_lines.h"

namespace dalwick::dropfile {
namespace {

std::string TrueFalse(bool on) {
  return on ? "TRUE" : "FALSE";
}

// Every line of the format, from the session's values.
std::vector<std::string> SfDoorsLines(const record::CallerSession& r) {
  return {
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
      r.optionalLastLine,
  };
}

}  // namespace

Decoding DecodeSfDoors(record::CallerSession r, const DecodeInput& input) {
  r.dropFileType = record::DropFileType::kSfDoors;
  const std::string* bytes = input.File(0);
  if (bytes == nullptr) return DropFile(r, 120);
  r.screenDisplay = true;
  const std::string today = platform::DateText(input.now);
  r.lastDateOn = today.substr(0, 6) + today.substr(today.size() - 2);
  LoginFromClock(r, input.now);
  r.timesOn = 1;
  const DropFileLines f = LinesOf(r, *bytes, 33);

  r.userRecordNumber = f.Number(1);
  r.userName = f.Line(2);
  r.password = f.Line(3);
  r.firstName = f.Line(4);
  r.connectSpeed = f.Number(5) != 0 ? f.Line(5) : "LOCAL";
  r.comPort = f.Number16(6);
  r.minutesLeft = f.Number16(7);
  r.sfDoorsLine8 = f.Number(8);
  r.sfDoorsLine9 = f.Line(9);
  r.ansiText = f.Line(10);
  if (UpperCase(r.ansiText) == "TRUE") {
    r.ansiGraphics = true;
    r.colorMode = true;
  }
  r.securityLevel = f.Number(11);
  r.uploads = f.Number(12);
  r.downloads = f.Number(13);
  r.timeAllowed = f.Number16(14);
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
  KeepLinesAsDecoded(r, SfDoorsLines);
  return r;
}

std::vector<FileWrite> EncodeSfDoors(const record::CallerSession& r, const platform::LocalTime&) {
  // Line 33 is the optional last line, written when it holds something.
  return WholeDropFile(r, SfDoorsLines(r),
                       {.written = r.optionalLastLine.empty() ? 32u : 33u, .lineCount = 33});
}

}  // namespace dalwick::dropfile

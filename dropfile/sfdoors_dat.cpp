// SFDOORS.DAT, both ways: 33 lines, the last only when not empty.
#include "dropfile/dropfile_text.h"
#include "dropfile/text_lines.h"

namespace dalwick::dropfile {
namespace {

// The decoder compares these words through UpperCase, so it accepts other capitalisation, but the
// file gets capitals.
std::string TrueFalse(bool on) {
  return on ? "TRUE" : "FALSE";
}

// Every line of the format, from the session's values; the lines the door
// never interprets (8, 9, 16 to 20, 22, 23, 25, 33) as they were read.
std::vector<std::string> SfDoorsLines(const record::CallerSession& r) {
  return {
      Decimal(r.userRecordNumber),
      r.userName,
      r.password,
      r.firstName,
      ZeroWhenLocal(r.connectSpeed),
      Decimal(r.comPort),
      Decimal(r.timeLeft),
      LineAsRead(r, 8),
      LineAsRead(r, 9),
      r.ansiText,
      Decimal(r.securityLevel),
      Decimal(r.uploads),
      Decimal(r.downloads),
      Decimal(r.timeAllowed),
      Decimal(r.loginSeconds),
      LineAsRead(r, 16),
      LineAsRead(r, 17),
      LineAsRead(r, 18),
      LineAsRead(r, 19),
      LineAsRead(r, 20),
      TrueFalse(r.errorCorrected),
      LineAsRead(r, 22),
      LineAsRead(r, 23),
      Decimal(r.nodeNumber),
      LineAsRead(r, 25),
      Decimal(r.filesDownloadedToday),
      Decimal(r.dailyDownloadLimitK),
      Decimal(r.dailyDownloadK),
      Decimal(r.totalUploadK),
      Decimal(r.totalDownloadK),
      r.homePhone,
      r.city,
      LineAsRead(r, 33),
  };
}

}  // namespace

Decoding DecodeSfDoors(record::CallerSession r, const DecodeInput& input) {
  r.dropFileType = record::DropFileType::kSfDoors;
  const std::string* bytes = input.File(0);
  // Must come before LinesOf, which dereferences bytes.
  if (bytes == nullptr) return DropFile(r, common::ErrorLocation::kSfdoorsDat);
  r.screenDisplay = true;
  const std::string today = platform::DateText(input.now);
  // Cuts the year to two digits: 12-21-1993 becomes 12-21- plus 93, or 12-21-93.
  r.lastDateOn = today.substr(0, 6) + today.substr(today.size() - 2);
  LoginFromClock(r, input.now);
  r.timesOn = 1;
  const DropFileLines f = LinesOf(r, *bytes, 33);

  r.userRecordNumber = f.Number(1);
  r.userName = f.Line(2);
  r.password = f.Line(3);
  r.firstName = f.Line(4);
  // A speed of 0 becomes the word LOCAL, which SfDoorsLines passes through ZeroWhenLocal on the
  // way back. Other speeds keep their text as read.
  r.connectSpeed = f.Number(5) != 0 ? f.Line(5) : "LOCAL";
  r.comPort = f.Number16(6);
  r.minutesLeft = f.Number16(7);
  r.ansiText = f.Line(10);
  // Any other text leaves both switches as they came in with the record.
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
  r.errorCorrected = UpperCase(f.Line(21)) == "TRUE";
  r.nodeNumber = f.Number16(24);
  r.filesDownloadedToday = f.Number(26);
  r.dailyDownloadLimitK = f.Number(27);
  r.dailyDownloadK = f.Number(28);
  r.totalUploadK = f.Number(29);
  r.totalDownloadK = f.Number(30);
  r.homePhone = f.Line(31);
  r.city = f.Line(32);
  // Comes after the assignments because SfDoorsLines builds its lines from the fields; one set
  // later would be missing from them.
  KeepLinesAsDecoded(r, SfDoorsLines);
  return r;
}

std::vector<FileWrite> EncodeSfDoors(const record::CallerSession& r, const platform::LocalTime&) {
  // Line 33 is the optional last line, written when it holds something.
  return WholeDropFile(
      r, SfDoorsLines(r),
      {.written = TrimBlanks(LineAsRead(r, 33)).empty() ? 32u : 33u, .lineCount = 33});
}

}  // namespace dalwick::dropfile

// TRIBBS.SYS, both ways: 18 lines, most taken as they stand.
#include "dropfile/dropfile_text.h"
#include "dropfile/text_lines.h"

namespace dalwick::dropfile {
namespace {

// Decodes TRIBBS.SYS into the caller's record and writes the record back as the same 18 lines.
// TriBbsLines serves twice: at the end of decoding it records what the writer makes of the
// untouched values, and at encoding it gives the current ones, so only changed lines are replaced.
// Its order must match the line numbers the decoder reads.
void SplitSysopName(record::CallerSession& r) {
  const size_t blank = r.sysopName.find(' ');
  if (blank == std::string::npos) return;
  r.sysopFirstName = r.sysopName.substr(0, blank);
  r.sysopLastName = r.sysopName.substr(blank + 1);
}

// The lines the BBS gets back, from the session's values; line 15, which the
// door never interprets, as it was read.
std::vector<std::string> TriBbsLines(const record::CallerSession& r) {
  return {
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
      LineAsRead(r, 15),
      YesNo(r.errorCorrected),
      r.systemName,
      r.sysopName,
  };
}

}  // namespace

Decoding DecodeTriBbs(record::CallerSession r, const DecodeInput& input) {
  r.dropFileType = record::DropFileType::kTriBbs;
  const std::string* bytes = input.File(0);
  // Without the file's bytes the result is a request for the file, not a record.
  if (bytes == nullptr) return DropFile(r, common::ErrorLocation::kTribbsSys);
  const DropFileLines f = LinesOf(r, *bytes, 18);

  r.userRecordNumber = f.Number(1);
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
  r.dteSpeed = f.Line(14) == "0" ? r.connectSpeed : f.Raw(14);
  r.errorCorrected = f.Yes(16);
  r.systemName = f.Raw(17);
  // Trimmed, because a leading blank would make SplitSysopName return an empty first name.
  r.sysopName = f.Line(18);
  SplitSysopName(r);

  r.screenDisplay = true;
  LoginFromClock(r, input.now);
  r.timesOn = 1;
  r.lastDateOn = "01-01-80";
  // Must follow the last field assignment, or an untouched line would look changed when encoded.
  KeepLinesAsDecoded(r, TriBbsLines);
  return r;
}

std::vector<FileWrite> EncodeTriBbs(const record::CallerSession& r, const platform::LocalTime&) {
  return WholeDropFile(r, TriBbsLines(r), {.written = 18, .lineCount = 18});
}

}  // namespace dalwick::dropfile

// The PCBoard writers: the users-file record, PCBOARD.SYS and USERS.SYS
// rewritten in place from the records kept at reading, with only the
// session's fields replaced. A field whose value is still what was read from
// its bytes keeps those bytes, so an untouched record comes back as it was.
#include "console/error_handler.h"
#include "dropfile/dropfile_text.h"
#include "dropfile/getsys_pcboard.h"
#include "dropfile/pcboard_records.h"
#include "dropfile/putsys.h"
#include "platform/clock.h"

namespace dalwick::dropfile {
namespace {

// Writes a blank-padded text field unless the session still holds what the
// reader made of its bytes.
template <class Derive>
void PutText(BinaryRecord& record, std::size_t offset, std::size_t size, const std::string& value,
             Derive derive) {
  // The test is on the derived value, not on the bytes: a city kept as "SPRINGFIELD" and 13 blanks
  // still equals a trimmed "SPRINGFIELD", so nothing is written. The conversion passed in must be
  // the one the reader used, or untouched fields would be rewritten.
  if (value == derive(record.Text(offset, size))) return;
  record.SetText(offset, size, value);
}

// For fields the session holds with their blanks, so a difference in padding alone counts as a
// change.
std::string AsRead(std::string_view bytes) {
  return std::string(bytes);
}
std::string Trimmed(std::string_view bytes) {
  return TrimBlanks(bytes);
}

// Both texts are two characters, the full width of a switch field.
std::string PcbSwitch(bool on) {
  return on ? "-1" : " 0";
}

void PutSwitch(BinaryRecord& record, std::size_t offset, bool on) {
  // States are compared, not texts, so another spelling that SwitchFromPcb reads as the same state
  // stays as it is.
  if (on != SwitchFromPcb(record.Text(offset, 2))) record.SetText(offset, 2, PcbSwitch(on));
}

// MM-DD-YY back into YYMMDD.
std::string Yymmdd(const std::string& mmddyy) {
  // substr throws when it starts past the end, so a date that is too short gives empty parts
  // instead.
  auto part = [&](std::size_t at, std::size_t length) {
    return at < mmddyy.size() ? mmddyy.substr(at, length) : std::string();
  };
  // "12-21-93" gives "93", "12" and "21", joined as "931221"; the dashes at 2 and 5 are skipped.
  return part(6, 2) + part(0, 2) + part(3, 2);
}

void PutUserRecord(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  // The edits have to land in r.kept.pcbUserRecord itself, because the write below sends that and
  // not this wrapper.
  BinaryRecord user(r.kept.pcbUserRecord);
  PutText(user, 25, 24, r.city, Trimmed);
  PutText(user, 61, 13, r.dataPhone, Trimmed);
  PutText(user, 74, 13, r.homePhone, Trimmed);
  PutText(user, 98, 1, r.expertMode, AsRead);
  PutText(user, 99, 1, r.defaultProtocol, AsRead);
  PutText(user, 101, 6, r.lastNewFilesScanDate, AsRead);
  // A level or page length above 255 keeps its low byte: the field is one byte wide.
  user.SetByte(107, r.securityLevel);
  // Numbers are stored without a comparison: at a given width an equal number has just one byte
  // form, unlike padded text.
  user.SetInt16(108, r.timesOn);
  user.SetByte(110, r.pageLength);
  user.SetInt16(111, r.uploads);
  user.SetInt16(113, r.downloads);
  PutText(user, 123, 30, r.comment, AsRead);
  PutText(user, 185, 6, r.expirationDate, AsRead);
  // The kept YYMMDD date is compared in the session's MM-DD-YY form and only a changed one is
  // converted back.
  if (r.lastDateOn != DateFromYymmdd(user.Text(87, 6))) user.SetText(87, 6, Yymmdd(r.lastDateOn));

  const std::string hostPath = ctx.files.HostPath(TrimBlanks(r.usersFilePath));
  console::Trap(ctx.console, 0, [&] {
    WriteRecordInPlace(hostPath, r.userRecordNumber, kPcbUserRecordSize, r.kept.pcbUserRecord,
                       r.recordLocking, ctx.console.clock);
  });
}

void PutPcbSysRecord(DropFileContext& ctx, const std::string& dosPath, bool withLanguage) {
  record::CallerSession& r = ctx.record();
  BinaryRecord sys(r.kept.pcbSysRecord);
  PutSwitch(sys, 0, r.screenDisplay);
  PutSwitch(sys, 2, r.printerOn);
  PutSwitch(sys, 4, r.pageBell);
  PutSwitch(sys, 6, r.callerAlarm);
  sys.SetInt16(109, r.timeLeft);
  // The field counts units of 1024 bytes: 100 stands for 102400. A session value of 102500 differs
  // and is stored as 100 again, the remainder dropped.
  if (r.downloadBytesAllowed != sys.Int16(63) * 1024)
    sys.SetInt16(63, r.downloadBytesAllowed / 1024);
  sys.SetInt16(54, r.minutesUsed);
  PutText(sys, 11, 1, r.graphicsModeText, GraphicsFromPcb);
  PutText(sys, 8, 1, r.sysopNextFlag, Trimmed);
  PutText(sys, 12, 1, r.nodeChatStatus, AsRead);
  // Both sides are trimmed, so padding in the session's extension is no change. With withLanguage
  // false the four bytes keep what was read.
  if (withLanguage) PutText(sys, 80, 4, TrimBlanks(r.languageExtension), Trimmed);

  const std::string hostPath = ctx.files.HostPath(dosPath);
  console::Trap(ctx.console, 0, [&] {
    WriteRecordInPlace(hostPath, 1, kPcbSysRecordSize, r.kept.pcbSysRecord, r.recordLocking,
                       ctx.console.clock);
  });
}

// The USERS.SYS day number of a YYMMDD date (years of the 1900s).
std::int32_t DayNumber(const std::string& yymmdd) {
  // Days before each month in a year of 365 days.
  static constexpr int kMonthOffset[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const std::int64_t years = record::TextToNumber(yymmdd.substr(0, 2));
  // The size checks keep substr from starting past the end of a short date; a missing part counts
  // as 0.
  const std::int32_t month = record::TextToNumber(yymmdd.size() > 2 ? yymmdd.substr(2, 2) : "");
  const std::int32_t day = record::TextToNumber(yymmdd.size() > 4 ? yymmdd.substr(4, 2) : "");
  // A month outside 1 to 12 adds nothing and does not index the table.
  const int offset = month >= 1 && month <= 12 ? kMonthOffset[month - 1] : 0;
  // Whole-number arithmetic with 365.25 days a year: "850315" gives 85 * 36525 / 100 = 31046, plus
  // 15 and 59, so 31120.
  return static_cast<std::int32_t>(years * 36525 / 100 + day + offset);
}

}  // namespace

void WritePcboardSys(DropFileContext& ctx) {
  PutUserRecord(ctx);
  PutPcbSysRecord(ctx, ctx.record().dropFilePath, true);
}

void WriteUsersSys(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  PutUserRecord(ctx);
  // Here dropFilePath names USERS.SYS, so the path of PCBOARD.SYS is derived from it.
  PutPcbSysRecord(ctx, PcbSysPathBeside(r.dropFilePath), false);

  BinaryRecord u(r.kept.usersSysRecord);
  u.SetByte(39, 1);
  // The time of this write, not one taken from the session.
  u.SetText(134, 6, platform::HourMinuteText(ctx.console.clock.Now()));
  PutText(u, 141, 1, r.defaultProtocol, AsRead);
  u.SetInt16(145, r.securityLevel);
  u.SetByte(149, r.pageLength);
  u.SetInt16(150, r.uploads);
  u.SetInt16(152, r.downloads);
  u.SetInt32(154, r.dailyDownloadBytes);
  u.SetInt16(220, r.sysopTimeAdjust + r.elapsedTimeOn);
  u.SetInt16(222, DayNumber(r.expirationDate));
  u.SetInt16(226, r.lastConference);
  u.SetInt32(228, r.totalDownloadBytes);
  u.SetInt32(232, r.totalUploadBytes);
  u.SetByte(236, r.deleteFlag);
  u.SetInt32(250, r.messagesRead);
  u.SetInt32(254, r.messagesLeft);
  // The alias is touched only from version 1500 on, the same test that picks the long record size
  // below; the two must stay in step.
  if (r.usersSysVersion >= 1500 && r.alias != UsersSysAlias(u)) u.SetText(259, 26, r.alias);

  const std::string hostPath = ctx.files.HostPath(r.dropFilePath);
  const std::size_t size = r.usersSysVersion >= 1500 ? kUsersSysLongSize : kUsersSysShortSize;
  console::Trap(ctx.console, 0, [&] {
    WriteRecordInPlace(hostPath, 1, size, r.kept.usersSysRecord, r.recordLocking,
                       ctx.console.clock);
  });
}

}  // namespace dalwick::dropfile

// PCBoard, both ways: PCBOARD.SYS or USERS.SYS with the PCBOARD.SYS beside it,
// PCBOARD.DAT and the caller's users-file record. The records are kept whole
// when read, and written back in place with only the session's fields
// replaced: a field whose value is still what was read from its bytes keeps
// those bytes, so an untouched record comes back as it was.
#include <algorithm>

#include "dropfile/dropfile_text.h"
#include "dropfile/pcboard_records.h"
#include "dropfile/text_lines.h"

namespace dalwick::dropfile {
namespace {

constexpr int kInputPastEnd = 62;
constexpr int kPcbDatLines = 90;

bool SwitchFromPcb(std::string_view text) {
  return text == "-1";
}

std::string GraphicsFromPcb(std::string_view text) {
  return text == "Y" ? "Y" : "N";
}

// A YYMMDD date field as MM-DD-YY, by moving the characters.
std::string DateFromYymmdd(std::string_view field) {
  const std::string t = TrimBlanks(field);
  auto part = [&](std::size_t at) { return at < t.size() ? t.substr(at, 2) : std::string(); };
  return part(2) + "-" + part(4) + "-" + part(0);
}

// A NUL-padded USERS.SYS text: NULs as blanks, trimmed.
std::string UsersSysText(std::string_view field) {
  std::string text(field);
  std::replace(text.begin(), text.end(), '\0', ' ');
  return TrimBlanks(text);
}

// The alias of a 285-byte USERS.SYS record (empty when its flag byte is "0").
std::string UsersSysAlias(const BinaryRecord& usersSys) {
  return usersSys.Text(258, 1) != "0" ? UsersSysText(usersSys.Text(259, 26)) : std::string();
}

std::string FolderOf(const std::string& dropFilePath, std::size_t nameLength) {
  return dropFilePath.substr(
      0, dropFilePath.size() >= nameLength ? dropFilePath.size() - nameLength : 0);
}

// The PCBOARD.SYS in the folder of a USERS.SYS path.
std::string PcbSysPathBeside(const std::string& usersSysPath) {
  return FolderOf(usersSysPath, 9) + "PCBOARD.SYS";
}

// The users file as PCBOARD.DAT names it; the line is kept whole, and DOS
// ignored blanks after a file name, so the open does too.
std::string UsersFilePath(const record::CallerSession& r) {
  return TrimBlanks(r.usersFilePath);
}

// The fields both readers take from PCBOARD.SYS; false when the connect speed
// is blank (the BBS wants no door session).
bool StoreCommonPcbSys(record::CallerSession& r, const BinaryRecord& sys) {
  r.dteSpeed = TrimBlanks(sys.Text(13, 5));
  r.connectSpeed = UpperCase(TrimBlanks(sys.Text(18, 5)));
  if (r.connectSpeed.empty()) return false;
  r.screenDisplay = SwitchFromPcb(sys.Text(0, 2));
  r.printerOn = SwitchFromPcb(sys.Text(2, 2));
  r.pageBell = SwitchFromPcb(sys.Text(4, 2));
  r.callerAlarm = SwitchFromPcb(sys.Text(6, 2));
  r.sysopNextFlag = TrimBlanks(sys.Text(8, 1));
  r.errorCorrected = SwitchFromPcb(sys.Text(9, 2));
  r.graphicsModeText = GraphicsFromPcb(sys.Text(11, 1));
  r.colorMode = r.graphicsModeText == "Y";
  r.nodeChatStatus = sys.Text(12, 1);
  r.userRecordNumber = sys.UInt16(23);  // unsigned: records up to 65535
  r.firstName = TrimBlanks(sys.Text(25, 15));
  return true;
}

void StoreTimesPcbSys(record::CallerSession& r, const BinaryRecord& sys) {
  r.loginMinute = sys.Int16(52);
  r.loginTime = sys.Text(56, 5);
  r.timeAllowed = sys.Int16(61);
  r.downloadBytesAllowed = sys.Int16(63) * 1024;
  r.conferenceExited = sys.Text(65, 1);
  r.minutesLeft = sys.Int16(109);
  r.nodeNumber = sys.Byte(111);
  const char port = sys.Text(125, 1)[0];
  r.comPort = port >= '0' && port <= '9' ? port - '0' : 0;
}

// PCBOARD.DAT beside the drop file, or where PCBDAT says.
std::string PcbDatPath(const record::CallerSession& r, const platform::Environment& env) {
  const auto fromEnv = env.Get("PCBDAT");
  if (fromEnv && !fromEnv->empty()) return *fromEnv;
  if (r.dropFileType == record::DropFileType::kUsersSys) {
    return FolderOf(TrimBlanks(r.dropFilePath), 9) + "PCBOARD.DAT";
  }
  return FolderOf(TrimBlanks(r.dropFilePath), 3) + "DAT";
}

// PCBOARD.DAT: the users-file path (line 29) and record locking (line 90).
std::optional<DropFileError> StorePcbDat(record::CallerSession& r, std::string_view bytes) {
  const TextLines dat = SplitLines(bytes);
  // Reading up to line 90 of a shorter file runs past its end.
  if (dat.lines.size() < kPcbDatLines) {
    return DropFileError{.failure = Failure::kRunTimeError, .errNumber = kInputPastEnd};
  }
  r.usersFilePath = dat.lines[28];
  // Line 78 is read but changes nothing: the sysop-next character is kept as
  // the BBS wrote it, so the BBS gets the byte back as it was.
  r.recordLocking = dat.lines[89] == "-1";
  return std::nullopt;
}

FileWanted UserRecord(const record::CallerSession& r) {
  return {.path = UsersFilePath(r),
          .recordSize = kPcbUserRecordSize,
          .recordNumber = r.userRecordNumber,
          .lock = r.recordLocking};
}

void StoreUserRecord(record::CallerSession& r, const BinaryRecord& user) {
  r.city = TrimBlanks(user.Text(25, 24));
  r.dataPhone = TrimBlanks(user.Text(61, 13));
  r.homePhone = TrimBlanks(user.Text(74, 13));
  r.lastDateOn = DateFromYymmdd(user.Text(87, 6));
  r.expertMode = user.Text(98, 1);
  r.defaultProtocol = user.Text(99, 1);
  r.lastNewFilesScanDate = user.Text(101, 6);
  r.securityLevel = user.Byte(107);
  r.timesOn = user.Int16(108);
  r.pageLength = user.Byte(110);
  r.uploads = user.Int16(111);
  r.downloads = user.Int16(113);
  r.comment = user.Text(123, 30);
  r.elapsedTimeOn = user.Int16(183);
  r.expirationDate = user.Text(185, 6);
}

void StoreUsersSys(record::CallerSession& r, const std::string& bytes) {
  // The version word says which form the record has; a record shorter than
  // its form (some BBSes write 258 bytes under version 1500) is kept at the
  // length it has.
  r.kept.usersSysRecord = bytes;
  r.usersSysVersion = BinaryRecord(r.kept.usersSysRecord).Int16(0);
  const bool longForm = r.usersSysVersion >= 1500;
  if (!longForm && r.kept.usersSysRecord.size() > kUsersSysShortSize) {
    r.kept.usersSysRecord.resize(kUsersSysShortSize);
  }
  const BinaryRecord u(r.kept.usersSysRecord);
  r.userName = UsersSysText(u.Text(40, 26));
  r.city = UsersSysText(u.Text(66, 25));
  r.password = UsersSysText(u.Text(91, 13));
  // The phones are NUL-padded like the other texts; a NUL kept here would go
  // into the blank-padded users file at the write-back.
  r.dataPhone = UsersSysText(u.Text(104, 14));
  r.homePhone = UsersSysText(u.Text(118, 14));
  r.lastTimeOn = u.Text(134, 6);
  r.expertMode = std::string(1, u.Byte(140) == 1 ? 'Y' : 'N');
  r.defaultProtocol = u.Text(141, 1);
  r.securityLevel = u.Int16(145);
  r.timesOn = u.Int16(147);
  r.pageLength = u.Byte(149);
  r.uploads = u.Int16(150);
  r.downloads = u.Int16(152);
  r.dailyDownloadBytes = u.Int32(154);
  r.comment = UsersSysText(u.Text(158, 31));
  r.elapsedTimeOn = u.Int16(220);
  r.expiredSecurityLevel = u.Int16(224);
  r.lastConference = u.Int16(226);
  r.totalDownloadBytes = u.Int32(228);
  r.totalUploadBytes = u.Int32(232);
  r.deleteFlag = u.Byte(236);
  r.messagesRead = u.Int32(250);
  r.messagesLeft = u.Int32(254);
  if (longForm) r.alias = UsersSysAlias(u);
}

// Writes a blank-padded text field unless the session still holds what the
// reader made of its bytes.
template <class Derive>
void PutText(BinaryRecord& record, std::size_t offset, std::size_t size, const std::string& value,
             Derive derive) {
  if (value == derive(record.Text(offset, size))) return;
  record.SetText(offset, size, value);
}

std::string AsRead(std::string_view bytes) {
  return std::string(bytes);
}
std::string Trimmed(std::string_view bytes) {
  return TrimBlanks(bytes);
}

void PutSwitch(BinaryRecord& record, std::size_t offset, bool on) {
  if (on != SwitchFromPcb(record.Text(offset, 2))) record.SetText(offset, 2, on ? "-1" : " 0");
}

// MM-DD-YY back into YYMMDD.
std::string Yymmdd(const std::string& mmddyy) {
  auto part = [&](std::size_t at, std::size_t length) {
    return at < mmddyy.size() ? mmddyy.substr(at, length) : std::string();
  };
  return part(6, 2) + part(0, 2) + part(3, 2);
}

FileWrite UserRecordWrite(const record::CallerSession& r) {
  std::string bytes = r.kept.pcbUserRecord;
  BinaryRecord user(bytes);
  PutText(user, 25, 24, r.city, Trimmed);
  PutText(user, 61, 13, r.dataPhone, Trimmed);
  PutText(user, 74, 13, r.homePhone, Trimmed);
  PutText(user, 98, 1, r.expertMode, AsRead);
  PutText(user, 99, 1, r.defaultProtocol, AsRead);
  PutText(user, 101, 6, r.lastNewFilesScanDate, AsRead);
  // A level or page length above 255 keeps its low byte: the field is one byte wide.
  user.SetByte(107, r.securityLevel);
  user.SetInt16(108, r.timesOn);
  user.SetByte(110, r.pageLength);
  user.SetInt16(111, r.uploads);
  user.SetInt16(113, r.downloads);
  PutText(user, 123, 30, r.comment, AsRead);
  PutText(user, 185, 6, r.expirationDate, AsRead);
  if (r.lastDateOn != DateFromYymmdd(user.Text(87, 6))) user.SetText(87, 6, Yymmdd(r.lastDateOn));
  return {.path = UsersFilePath(r),
          .bytes = std::move(bytes),
          .recordSize = kPcbUserRecordSize,
          .recordNumber = r.userRecordNumber,
          .lock = r.recordLocking};
}

FileWrite PcbSysWrite(const record::CallerSession& r, const std::string& path, bool withLanguage) {
  std::string bytes = r.kept.pcbSysRecord;
  BinaryRecord sys(bytes);
  PutSwitch(sys, 0, r.screenDisplay);
  PutSwitch(sys, 2, r.printerOn);
  PutSwitch(sys, 4, r.pageBell);
  PutSwitch(sys, 6, r.callerAlarm);
  sys.SetInt16(109, r.timeLeft);
  if (r.downloadBytesAllowed != sys.Int16(63) * 1024)
    sys.SetInt16(63, r.downloadBytesAllowed / 1024);
  sys.SetInt16(54, r.minutesUsed);
  PutText(sys, 11, 1, r.graphicsModeText, GraphicsFromPcb);
  PutText(sys, 8, 1, r.sysopNextFlag, Trimmed);
  PutText(sys, 12, 1, r.nodeChatStatus, AsRead);
  if (withLanguage) PutText(sys, 80, 4, TrimBlanks(r.languageExtension), Trimmed);
  return {.path = path,
          .bytes = std::move(bytes),
          .recordSize = kPcbSysRecordSize,
          .lock = r.recordLocking};
}

// The USERS.SYS day number of a YYMMDD date, counted from 1900 (years below
// 80 are of the 2000s, as PCBoard's own dates after 1999 are; no date is 0).
std::int32_t DayNumber(const std::string& yymmdd) {
  static constexpr int kMonthOffset[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  if (TrimBlanks(yymmdd).empty()) return 0;  // no expiry
  std::int64_t years = record::TextToNumber(yymmdd.substr(0, 2));
  if (years < 80) years += 100;
  const std::int32_t month = record::TextToNumber(yymmdd.size() > 2 ? yymmdd.substr(2, 2) : "");
  const std::int32_t day = record::TextToNumber(yymmdd.size() > 4 ? yymmdd.substr(4, 2) : "");
  const int offset = month >= 1 && month <= 12 ? kMonthOffset[month - 1] : 0;
  return static_cast<std::int32_t>(years * 36525 / 100 + day + offset);
}

}  // namespace

Decoding DecodePcboardSys(record::CallerSession r, const DecodeInput& input) {
  r.dropFileType = record::DropFileType::kPcboardSys;
  const std::string* sysBytes = input.File(0);
  if (sysBytes == nullptr) {
    return FileWanted{.path = r.dropFilePath,
                      .recordSize = kPcbSysRecordSize,
                      .missingLocation = common::ErrorLocation::kPcboardSys};
  }
  r.kept.pcbSysRecord = *sysBytes;
  const BinaryRecord sys(r.kept.pcbSysRecord);
  if (!StoreCommonPcbSys(r, sys)) return DropFileError{.failure = Failure::kNoCaller};
  r.password = TrimBlanks(sys.Text(40, 12));
  r.minutesUsed = sys.Int16(54);
  StoreTimesPcbSys(r, sys);
  r.languageExtension = sys.Text(80, 4);
  r.userName = TrimBlanks(sys.Text(84, 25));

  r.pcbDatPath = PcbDatPath(r, input.env);
  const std::string* dat = input.File(1);
  if (dat == nullptr) return FileWanted{.path = r.pcbDatPath};
  if (auto error = StorePcbDat(r, *dat)) return *error;

  const std::string* user = input.File(2);
  if (user == nullptr) return UserRecord(r);
  r.kept.pcbUserRecord = *user;
  StoreUserRecord(r, BinaryRecord(r.kept.pcbUserRecord));
  return r;
}

Decoding DecodeUsersSys(record::CallerSession r, const DecodeInput& input) {
  r.dropFileType = record::DropFileType::kUsersSys;
  // A missing or empty USERS.SYS is a missing drop file.
  const std::string* usersSys = input.File(0);
  if (usersSys == nullptr) {
    return FileWanted{.path = r.dropFilePath,
                      .recordSize = kUsersSysLongSize,
                      .missingLocation = common::ErrorLocation::kUsersSys};
  }
  if (usersSys->empty()) {
    return DropFileError{.failure = Failure::kMissingDropFile,
                         .errNumber = kInputPastEnd,
                         .location = common::ErrorLocation::kUsersSys};
  }

  const std::string* sysBytes = input.File(1);
  if (sysBytes == nullptr) {
    return FileWanted{.path = PcbSysPathBeside(r.dropFilePath),
                      .recordSize = kPcbSysRecordSize,
                      .emptyWhenMissing = true};
  }
  if (sysBytes->size() < kPcbSysRecordSize) return DropFileError{.failure = Failure::kNoPcboardSys};
  r.kept.pcbSysRecord = *sysBytes;
  const BinaryRecord sys(r.kept.pcbSysRecord);
  if (!StoreCommonPcbSys(r, sys)) return DropFileError{.failure = Failure::kNoCaller};
  StoreTimesPcbSys(r, sys);

  r.pcbDatPath = PcbDatPath(r, input.env);
  const std::string* dat = input.File(2);
  if (dat == nullptr) return FileWanted{.path = r.pcbDatPath};
  if (auto error = StorePcbDat(r, *dat)) return *error;

  const std::string* userBytes = input.File(3);
  if (userBytes == nullptr) return UserRecord(r);
  r.kept.pcbUserRecord = *userBytes;
  const BinaryRecord user(r.kept.pcbUserRecord);
  r.lastNewFilesScanDate = user.Text(101, 6);
  r.expirationDate = user.Text(185, 6);
  r.lastDateOn = DateFromYymmdd(user.Text(87, 6));

  StoreUsersSys(r, *usersSys);
  return r;
}

// The set goes back in the order whose partial states the BBS reads most
// safely: the BBS takes the caller's session from PCBOARD.SYS and, when the
// update byte says so, the caller's changes from USERS.SYS, and writes the
// users record from them itself; the users record comes last, so no kill
// leaves it holding values the BBS's own files do not show.
std::vector<FileWrite> EncodePcboardSys(const record::CallerSession& r,
                                        const platform::LocalTime&) {
  return {PcbSysWrite(r, r.dropFilePath, true), UserRecordWrite(r)};
}

std::vector<FileWrite> EncodeUsersSys(const record::CallerSession& r,
                                      const platform::LocalTime& now) {
  std::vector<FileWrite> writes = {PcbSysWrite(r, PcbSysPathBeside(r.dropFilePath), false)};
  std::string bytes = r.kept.usersSysRecord;
  BinaryRecord u(bytes);
  u.SetByte(39, 1);
  // The time of this call; the sixth byte (a NUL terminator in most files) stays as read.
  u.SetText(134, 5, platform::HourMinuteText(now));
  PutText(u, 141, 1, r.defaultProtocol, AsRead);
  u.SetInt16(145, r.securityLevel);
  u.SetByte(149, r.pageLength);
  u.SetInt16(150, r.uploads);
  u.SetInt16(152, r.downloads);
  u.SetInt32(154, r.dailyDownloadBytes);
  u.SetInt16(220, r.sysopTimeAdjust + r.elapsedTimeOn);
  // The expiry goes back as read unless the session changed its date.
  std::string userRecord = r.kept.pcbUserRecord;
  if (r.expirationDate != BinaryRecord(userRecord).Text(185, 6)) {
    u.SetInt16(222, DayNumber(r.expirationDate));
  }
  u.SetInt16(226, r.lastConference);
  u.SetInt32(228, r.totalDownloadBytes);
  u.SetInt32(232, r.totalUploadBytes);
  u.SetByte(236, r.deleteFlag);
  u.SetInt32(250, r.messagesRead);
  u.SetInt32(254, r.messagesLeft);
  if (r.usersSysVersion >= 1500 && r.alias != UsersSysAlias(u)) u.SetText(259, 26, r.alias);
  writes.push_back(
      {.path = r.dropFilePath,
       .bytes = std::move(bytes),
       .recordSize = r.usersSysVersion >= 1500 ? kUsersSysLongSize : kUsersSysShortSize,
       .lock = r.recordLocking});
  writes.push_back(UserRecordWrite(r));
  return writes;
}

}  // namespace dalwick::dropfile

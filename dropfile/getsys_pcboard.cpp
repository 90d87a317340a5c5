// The PCBoard readers: PCBOARD.SYS, USERS.SYS, PCBOARD.DAT and the caller's
// users-file record. The records are kept whole for the write-back.
#include <algorithm>

#include "common/program_exit.h"
#include "console/delay.h"
#include "console/error_handler.h"
#include "dropfile/dropfile_text.h"
#include "dropfile/getsys.h"
#include "dropfile/getsys_lines.h"
#include "dropfile/getsys_pcboard.h"
#include "dropfile/pcboard_records.h"

namespace dalwick::dropfile {
namespace {

constexpr int kPcboardSysLocation = 50;
// USERS.SYS has no location of its own in the table; 60 is one of the numbers
// the error handler treats as a missing drop file (it switches to local).
constexpr int kUsersSysLocation = 60;
constexpr int kInputPastEnd = 62;
constexpr int kPcbDatLines = 90;

// The fields both readers take from PCBOARD.SYS.
void StoreCommonPcbSys(record::CallerSession& r, const BinaryRecord& sys) {
  r.screenDisplay = SwitchFromPcb(sys.Text(0, 2));
  r.printerOn = SwitchFromPcb(sys.Text(2, 2));
  r.pageBell = SwitchFromPcb(sys.Text(4, 2));
  r.callerAlarm = SwitchFromPcb(sys.Text(6, 2));
  r.sysopNextFlag = TrimBlanks(sys.Text(8, 1));
  r.errorCorrected = SwitchFromPcb(sys.Text(9, 2));
  r.graphicsModeText = GraphicsFromPcb(sys.Text(11, 1));
  r.colorMode = r.graphicsModeText == "Y";
  r.nodeChatStatus = sys.Text(12, 1);
  r.userRecordNumber = sys.Int16(23);
  r.firstName = TrimBlanks(sys.Text(25, 15));
}

void StoreSpeeds(record::CallerSession& r, const BinaryRecord& sys) {
  r.dteSpeed = TrimBlanks(sys.Text(13, 5));
  r.connectSpeed = UpperCase(TrimBlanks(sys.Text(18, 5)));
  // A blank connect speed: the BBS wants no door session; end at once.
  if (r.connectSpeed.empty()) throw common::ProgramExit{0};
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

// The users-file record `userRecordNumber` of the file PCBOARD.DAT names.
std::string ReadUserRecord(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  // The line is kept whole; DOS ignored blanks after a file name, and so does the open.
  const std::string hostPath = ctx.files.HostPath(TrimBlanks(r.usersFilePath));
  return console::Trap(ctx.console, 0, [&] {
    return ReadRecord(hostPath, r.userRecordNumber, kPcbUserRecordSize, r.recordLocking,
                      ctx.console.clock);
  });
}

std::string FolderOf(const std::string& dropFilePath, std::size_t nameLength) {
  return dropFilePath.substr(
      0, dropFilePath.size() >= nameLength ? dropFilePath.size() - nameLength : 0);
}

}  // namespace

bool SwitchFromPcb(std::string_view text) {
  return text == "-1";
}

std::string GraphicsFromPcb(std::string_view text) {
  return text == "Y" ? "Y" : "N";
}

std::string DateFromYymmdd(std::string_view field) {
  const std::string t = TrimBlanks(field);
  auto part = [&](std::size_t at) { return at < t.size() ? t.substr(at, 2) : std::string(); };
  return part(2) + "-" + part(4) + "-" + part(0);
}

std::string PcbSysPathBeside(const std::string& usersSysPath) {
  return FolderOf(usersSysPath, 9) + "PCBOARD.SYS";
}

void ReadPcbDat(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  const auto fromEnv = ctx.env.Get("PCBDAT");
  if (fromEnv && !fromEnv->empty()) {
    r.pcbDatPath = *fromEnv;
  } else if (r.dropFileType == record::DropFileType::kUsersSys) {
    r.pcbDatPath = FolderOf(TrimBlanks(r.dropFilePath), 9) + "PCBOARD.DAT";
  } else {
    r.pcbDatPath = FolderOf(TrimBlanks(r.dropFilePath), 3) + "DAT";
  }
  const std::string hostPath = ctx.files.HostPath(r.pcbDatPath);
  const std::string bytes =
      console::Trap(ctx.console, 0, [&] { return platform::ReadWholeFile(hostPath); });
  const TextLines dat = SplitLines(bytes);
  // Reading up to line 90 of a shorter file runs past its end.
  if (dat.lines.size() < kPcbDatLines) console::RuntimeErrorHandler(ctx.console, kInputPastEnd, 0);
  r.usersFilePath = dat.lines[28];
  // Line 78 is read but changes nothing: the sysop-next character is kept as
  // the BBS wrote it, so the BBS gets the byte back as it was.
  r.recordLocking = dat.lines[89] == "-1";
}

void ReadPcboardSys(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  r.dropFileType = record::DropFileType::kPcboardSys;
  CheckDropFileExists(ctx, r.dropFilePath, kPcboardSysLocation);
  const std::string sysPath = ctx.files.HostPath(r.dropFilePath);
  r.kept.pcbSysRecord = console::Trap(ctx.console, 0, [&] {
    return ReadRecord(sysPath, 1, kPcbSysRecordSize, false, ctx.console.clock);
  });
  const BinaryRecord sys(r.kept.pcbSysRecord);
  StoreSpeeds(r, sys);
  StoreCommonPcbSys(r, sys);
  r.password = TrimBlanks(sys.Text(40, 12));
  r.minutesUsed = sys.Int16(54);
  StoreTimesPcbSys(r, sys);
  r.languageExtension = sys.Text(80, 4);
  r.userName = TrimBlanks(sys.Text(84, 25));

  ReadPcbDat(ctx);

  r.kept.pcbUserRecord = ReadUserRecord(ctx);
  const BinaryRecord user(r.kept.pcbUserRecord);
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

void ReadUsersSys(DropFileContext& ctx) {
  record::CallerSession& r = ctx.record();
  r.dropFileType = record::DropFileType::kUsersSys;
  // A missing or empty USERS.SYS is a missing drop file.
  CheckDropFileExists(ctx, r.dropFilePath, kUsersSysLocation);
  const std::string usersSysHost = ctx.files.HostPath(r.dropFilePath);
  const std::string usersSysBytes = console::Trap(ctx.console, 0, [&] {
    return ReadRecord(usersSysHost, 1, kUsersSysLongSize, false, ctx.console.clock);
  });
  if (usersSysBytes.empty()) MissingDropFile(ctx, kInputPastEnd, kUsersSysLocation);

  const std::string sysHost = ctx.files.HostPath(PcbSysPathBeside(r.dropFilePath));
  std::string sysBytes;
  if (platform::FileExists(sysHost)) {
    sysBytes = console::Trap(ctx.console, 0, [&] {
      return ReadRecord(sysHost, 1, kPcbSysRecordSize, false, ctx.console.clock);
    });
  }
  if (sysBytes.size() < kPcbSysRecordSize) {
    ctx.console.screen.Beep();
    console::PutLocalText(ctx.console, ctx.console.screen.CursorRow(), 1,
                          "Error reading PCBOARD.SYS", platform::Attribute(7, 0));
    console::Delay(ctx.console, 4);
    throw common::ProgramExit{1};
  }
  r.kept.pcbSysRecord = std::move(sysBytes);
  const BinaryRecord sys(r.kept.pcbSysRecord);
  StoreSpeeds(r, sys);
  StoreCommonPcbSys(r, sys);
  StoreTimesPcbSys(r, sys);

  ReadPcbDat(ctx);

  r.kept.pcbUserRecord = ReadUserRecord(ctx);
  const BinaryRecord user(r.kept.pcbUserRecord);
  r.lastNewFilesScanDate = user.Text(101, 6);
  r.expirationDate = user.Text(185, 6);
  r.lastDateOn = DateFromYymmdd(user.Text(87, 6));

  // The version word says which form the record has; a record shorter than
  // its form (some BBSes write 258 bytes under version 1500) is kept at the
  // length it has.
  r.kept.usersSysRecord = usersSysBytes;
  BinaryRecord probe(r.kept.usersSysRecord);
  r.usersSysVersion = probe.Int16(0);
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

std::string UsersSysText(std::string_view field) {
  std::string text(field);
  std::replace(text.begin(), text.end(), '\0', ' ');
  return TrimBlanks(text);
}

std::string UsersSysAlias(const BinaryRecord& usersSys) {
  return usersSys.Text(258, 1) != "0" ? UsersSysText(usersSys.Text(259, 26)) : std::string();
}

}  // namespace dalwick::dropfile

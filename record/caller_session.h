// The caller session record: everything the door knows about the caller, the
// line, the terminal and the time, with every value the drop file carried.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dalwick::record {

/// The drop-file format read; it alone selects the writer at the end.
enum class DropFileType {
  kNone = 0,
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallInfo = 4,
  kDorInfo = 6,
  kSfDoors = 7,
  kUserInfo = 8,
  kGtUser = 9,
  kTriBbs = 10,
  kDoor32 = 11,  // DOOR32.SYS, the drop file of today's hosts
};

/// PCBOARD.SYS and USERS.SYS: the sessions with the sysop's next-action mark.
constexpr bool IsPcboard(DropFileType type) {
  return type == DropFileType::kPcboardSys || type == DropFileType::kUsersSys;
}

/// What a drop-file reader keeps beyond the record's values, so that the
/// write-back returns every byte it did not change: the lines and bytes no
/// part of the door interprets go back from here, never through the record.
struct DropFileKeep {
  std::string pcbSysRecord;    // PCBOARD.SYS record 1 as read (128 bytes, or fewer)
  std::string pcbUserRecord;   // the caller's users-file record as read (400 bytes, or fewer)
  std::string usersSysRecord;  // USERS.SYS record 1 as read (258 or 285 bytes, or fewer)
  std::vector<std::string> lineEnds;     // the line end of each line read from a text drop file
  std::vector<std::string> extraLines;   // lines after the format's line count, carried back
  std::vector<std::string> linesAsRead;  // a text drop file's lines up to the count, as read
  // The lines the writer makes of the values as read: a line it would still
  // write so goes back as it was read.
  std::vector<std::string> linesAsDecoded;
};

/// The caller session record: decoded values only. Texts are code page 437
/// bytes; switches are bools and numbers ints (the BBS's forms and field
/// widths belong to the drop-file codecs).
struct CallerSession {
  // The BBS, the sysop and the door.
  std::string dropFilePath;
  DropFileType dropFileType = DropFileType::kNone;
  std::string bbsName;
  std::string sysopFirstName, sysopLastName, sysopName;
  std::string systemName;
  std::string dropSysopFirstName, dropSysopLastName;
  std::string doorName;
  std::string doorVersion;
  std::string doorBaseName;
  std::string pcbDatPath;
  std::string usersFilePath;
  int usersSysVersion = 0;
  std::string savedDropFilePath;

  // The caller.
  std::string userName, firstName, lastName, alias;
  std::string password;  // carried back to the BBS, never shown
  std::string city, homePhone, dataPhone, birthDate;
  int userRecordNumber = 0;  // PCBoard's is unsigned 16-bit
  int securityLevel = 0;
  int timesOn = 0;
  std::string lastDateOn, lastTimeOn;
  std::string expertMode, defaultProtocol;
  int pageLength = 0;
  std::string comment, expirationDate;
  int expiredSecurityLevel = 0;
  std::string conferencesRegistered, conferenceExited;
  int lastConference = 0;
  std::string lastNewFilesScanDate, lastCallTime;

  // Counters of the caller.
  int uploads = 0, downloads = 0;
  int dailyDownloadK = 0, dailyDownloadLimitK = 0, dailyDownloadBytes = 0;
  int downloadBytesAllowed = 0;
  int filesDownloadedToday = 0, maxDailyFiles = 0;
  int totalUploadK = 0, totalDownloadK = 0;
  int totalUploadBytes = 0, totalDownloadBytes = 0;
  int messagesRead = 0, messagesLeft = 0;
  int elapsedTimeOn = 0, doorsOpened = 0, timeCredits = 0, deleteFlag = 0;

  // The line.
  std::string connectSpeed, dteSpeed, baudText, comPortText;
  int comPort = 0;
  bool localMode = false;
  int nodeNumber = 0;
  int dataBits = 0;
  std::string dorInfoBaudLine;
  bool errorCorrected = false;
  std::string connectionType, connectionText;
  bool useFossil = false;
  int irq = 0;

  // The terminal and the sysop's toggles.
  std::string graphicsModeText;
  bool colorMode = false;
  bool ansiGraphics = false;
  bool ripTerminal = false;
  bool screenDisplay = false;
  bool printerOn = false, pageBell = false, callerAlarm = false;
  std::string sysopNextFlag, nodeChatStatus, languageExtension;
  bool recordLocking = false;
  std::string recordLockingText, ansiNgText;
  int defaultColor = 0;
  std::string eventTime, mainDirPath, genDirPath, doorSysSysopName, ansiText;

  // Time, in minutes unless the name says otherwise.
  int minutesLeft = 0;
  std::string secondsLeftText;
  int timeAllowed = 0;
  std::string loginTime;
  int loginMinute = 0;
  int loginSeconds = 0;
  std::string loginTimeText;
  int doorStartMinute = 0;
  int minutesInDoor = 0;
  int minutesUsed = 0;
  int sysopTimeAdjust = 0;
  int timeLeft = 0;

  // How a DOOR32.SYS host hands the caller over; the line is chosen from
  // these at start-up (a socket or tty handle the door inherited).
  int commType = 0;          // line 1: 0 local, 1 serial, 2 telnet
  int commHandle = -1;       // line 2: the inherited handle (0 or -1 where none is shared)
  std::string hostSoftware;  // line 4: the BBS software's name and version
  int emulation = 0;         // line 10: 0 ASCII, 1 ANSI, 2 Avatar, 3 RIP, 4 Max Graphics

  // Kept by the drop-file reader for the write-back.
  DropFileKeep kept;
};

/// The number a text stands for: leading blanks skipped, an optional sign,
/// the leading decimal number (a fraction rounds half away from zero);
/// anything after it is ignored, and a text that starts with no number is 0.
/// Values beyond the 32-bit range stop at its ends.
int TextToNumber(std::string_view text);

/// TextToNumber kept to the 16-bit range (beyond it, the ends of the range).
int TextToNumber16(std::string_view text);

/// Minutes since midnight of an "HH:MM" text: the first two characters are
/// the hours, the last two of the five the minutes.
int LoginMinuteOf(std::string_view hhmm);

/// The time update: minutesInDoor, minutesUsed and timeLeft at `minuteOfDay`,
/// counting across midnight.
void UpdateSessionTime(CallerSession& session, int minuteOfDay);

}  // namespace dalwick::record

// The caller session record as field name -> text, so a test can hold a
// table of expected values per drop-file format.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "dropfile/codec_rig.h"
#include "record/caller_session.h"

namespace dalwick::dropfile::testing {

/// Every field a drop file fills, as text (switches as "1"/"0"), and each
/// line of a text drop file as the reader kept it ("kept line 10"; empty
/// for a line the file did not have).
inline std::map<std::string, std::string> FieldTexts(const record::CallerSession& r) {
  auto b = [](bool on) { return std::string(on ? "1" : "0"); };
  // Plain decimal without padding or a leading blank, so tables write "2" or "-5". The long long
  // parameter lets one helper serve integer fields of different widths.
  auto n = [](long long v) { return std::to_string(v); };
  // The keys are the names that test tables use, and each must appear once, since a map keeps a
  // single entry per key. A record field added later can be checked only after it gets an entry
  // here. Text fields are copied untrimmed, so trailing blanks count in a comparison.
  std::map<std::string, std::string> texts = {
      {"dropFileType", n(static_cast<int>(r.dropFileType))},
      {"systemName", r.systemName},
      {"dropSysopFirstName", r.dropSysopFirstName},
      {"dropSysopLastName", r.dropSysopLastName},
      {"sysopName", r.sysopName},
      {"sysopFirstName", r.sysopFirstName},
      {"sysopLastName", r.sysopLastName},
      {"pcbDatPath", r.pcbDatPath},
      {"usersFilePath", r.usersFilePath},
      {"usersSysVersion", n(r.usersSysVersion)},
      {"userName", r.userName},
      {"firstName", r.firstName},
      {"lastName", r.lastName},
      {"alias", r.alias},
      {"password", r.password},
      {"city", r.city},
      {"homePhone", r.homePhone},
      {"dataPhone", r.dataPhone},
      {"birthDate", r.birthDate},
      {"userRecordNumber", n(r.userRecordNumber)},
      {"securityLevel", n(r.securityLevel)},
      {"timesOn", n(r.timesOn)},
      {"lastDateOn", r.lastDateOn},
      {"lastTimeOn", r.lastTimeOn},
      {"expertMode", r.expertMode},
      {"defaultProtocol", r.defaultProtocol},
      {"pageLength", n(r.pageLength)},
      {"comment", r.comment},
      {"expirationDate", r.expirationDate},
      {"expiredSecurityLevel", n(r.expiredSecurityLevel)},
      {"conferencesRegistered", r.conferencesRegistered},
      {"conferenceExited", r.conferenceExited},
      {"lastConference", n(r.lastConference)},
      {"lastNewFilesScanDate", r.lastNewFilesScanDate},
      {"lastCallTime", r.lastCallTime},
      {"uploads", n(r.uploads)},
      {"downloads", n(r.downloads)},
      {"dailyDownloadK", n(r.dailyDownloadK)},
      {"dailyDownloadLimitK", n(r.dailyDownloadLimitK)},
      {"dailyDownloadBytes", n(r.dailyDownloadBytes)},
      {"downloadBytesAllowed", n(r.downloadBytesAllowed)},
      {"filesDownloadedToday", n(r.filesDownloadedToday)},
      {"maxDailyFiles", n(r.maxDailyFiles)},
      {"totalUploadK", n(r.totalUploadK)},
      {"totalDownloadK", n(r.totalDownloadK)},
      {"totalUploadBytes", n(r.totalUploadBytes)},
      {"totalDownloadBytes", n(r.totalDownloadBytes)},
      {"messagesRead", n(r.messagesRead)},
      {"messagesLeft", n(r.messagesLeft)},
      {"elapsedTimeOn", n(r.elapsedTimeOn)},
      {"doorsOpened", n(r.doorsOpened)},
      {"timeCredits", n(r.timeCredits)},
      {"deleteFlag", n(r.deleteFlag)},
      {"connectSpeed", r.connectSpeed},
      {"dteSpeed", r.dteSpeed},
      {"baudText", r.baudText},
      {"comPortText", r.comPortText},
      {"comPort", n(r.comPort)},
      {"localMode", b(r.localMode)},
      {"nodeNumber", n(r.nodeNumber)},
      {"dataBits", n(r.dataBits)},
      {"dorInfoBaudLine", r.dorInfoBaudLine},
      {"errorCorrected", b(r.errorCorrected)},
      {"connectionType", r.connectionType},
      {"connectionText", r.connectionText},
      {"graphicsModeText", r.graphicsModeText},
      {"colorMode", b(r.colorMode)},
      {"ansiGraphics", b(r.ansiGraphics)},
      {"screenDisplay", b(r.screenDisplay)},
      {"printerOn", b(r.printerOn)},
      {"pageBell", b(r.pageBell)},
      {"callerAlarm", b(r.callerAlarm)},
      {"sysopNextFlag", r.sysopNextFlag},
      {"nodeChatStatus", r.nodeChatStatus},
      {"languageExtension", r.languageExtension},
      {"recordLocking", b(r.recordLocking)},
      {"recordLockingText", r.recordLockingText},
      {"ansiNgText", r.ansiNgText},
      {"defaultColor", n(r.defaultColor)},
      {"eventTime", r.eventTime},
      {"mainDirPath", r.mainDirPath},
      {"genDirPath", r.genDirPath},
      {"doorSysSysopName", r.doorSysSysopName},
      {"ansiText", r.ansiText},
      {"minutesLeft", n(r.minutesLeft)},
      {"secondsLeftText", r.secondsLeftText},
      {"timeAllowed", n(r.timeAllowed)},
      {"loginTime", r.loginTime},
      {"loginMinute", n(r.loginMinute)},
      {"loginSeconds", n(r.loginSeconds)},
      {"loginTimeText", r.loginTimeText},
      {"minutesUsed", n(r.minutesUsed)},
      {"commType", n(r.commType)},
      {"commHandle", n(r.commHandle)},
      {"hostSoftware", r.hostSoftware},
      {"emulation", n(r.emulation)},
  };
  // Holds the lines from index 0, while the key names count from 1 as the format descriptions do.
  const auto& kept = r.kept.linesAsRead;
  for (std::size_t line = 1; line <= std::max<std::size_t>(kept.size(), 52); ++line) {
    texts["kept line " + std::to_string(line)] = line <= kept.size() ? kept[line - 1] : "";
  }
  return texts;
}

/// Checks the listed fields of the record against their expected texts.
inline void ExpectFields(const record::CallerSession& r,
                         const std::map<std::string, std::string>& expected) {
  // Converted once, then searched for each expected name.
  const auto actual = FieldTexts(r);
  // Only listed names are compared, so a wrong value in an unlisted field passes unnoticed. To
  // require that a field stays unset, list it with its empty text or "0".
  for (const auto& [name, value] : expected) {
    const auto it = actual.find(name);
    // A misspelt name ends this function at once, which also keeps the next line from
    // dereferencing end(). Names sorted after it are then not checked.
    ASSERT_NE(it, actual.end()) << "no field " << name;
    // Does not stop at a mismatch, so one run reports every wrong field up to an unknown name.
    EXPECT_EQ(it->second, value) << "field " << name;
  }
}

/// A fixture read as the drop file `dropFile` and the fields it must give.
struct FieldCase {
  // Shown with each failure through SCOPED_TRACE, to tell the cases of a table apart.
  const char* name;
  // The test data's own name, separate from dropFile so that several fixtures can be read as the
  // same format.
  const char* fixture;
  const char* dropFile;  // the name the BBS gives it
  // Keys are those of FieldTexts, including "kept line N" for the lines as read.
  std::map<std::string, std::string> expected;
};

/// Decodes each case's fixture alone in a node folder, as start-up would at
/// 14:30 on 12-21-1993, and checks its fields.
template <std::size_t N>
void ExpectFixtureFields(const FieldCase (&cases)[N]) {
  // Fields filled from the clock, such as lastDateOn in DecodeSfDoors, have a fixed expected text
  // only if the time is fixed.
  constexpr platform::LocalTime kNow{
      .year = 1993, .month = 12, .day = 21, .hour = 14, .minute = 30};
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Created inside the loop so that no file of an earlier case is there to be found.
    MemoryFiles node;
    // Stored under the BBS's name, the one DecodeFrom is given next, not under the fixture's.
    node.files[MemoryFiles::Key(c.dropFile)] = Fixture(c.fixture);
    auto decoded = DecodeFrom(node, c.dropFile, kNow);
    // A decoding error leaves the other alternative in the variant, and std::get would then throw.
    // This check returns from the function instead, so the cases after it do not run.
    ASSERT_TRUE(std::holds_alternative<record::CallerSession>(decoded)) << "no caller";
    // A fatal failure inside ExpectFields leaves only that helper; the loop goes on to the next
    // case.
    ExpectFields(std::get<record::CallerSession>(decoded), c.expected);
  }
}

}  // namespace dalwick::dropfile::testing

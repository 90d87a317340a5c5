// Tests for the CALLINFO.BBS codec: every field each fixture gives.
#include <gtest/gtest.h>

#include "dropfile/record_fields_rig.h"

namespace dalwick::dropfile {
namespace {

// Decodes two CALLINFO.BBS fixtures and checks the resulting record fields as text. The full
// 36-line file covers the plain fields, the values derived from them and the lines kept as read.
// The 30-line file covers what the record holds when the optional lines at the end are absent and
// the speed code is not a known one.
TEST(CallInfo, FillsTheRecordFromEachFixture) {
  const testing::FieldCase cases[] = {
      {"CALLINFO.BBS, 36 lines, CR LF",
       "callinfo_crlf.bbs",
       "CALLINFO.BBS",
       {{"dropFileType", "4"},
        {"userName", "JOHN SMITH"},
        {"connectSpeed", "2400"},
        {"localMode", "0"},
        {"city", "SPRINGFIELD"},
        {"securityLevel", "110"},
        {"minutesLeft", "60"},
        {"graphicsModeText", "COLOR"},
        {"colorMode", "1"},
        {"password", "SECRET"},
        {"userRecordNumber", "17"},
        {"minutesUsed", "25"},
        {"kept line 10", "L10"},
        {"loginTimeText", "14:05 PM"},
        {"loginTime", "14:05"},
        {"loginMinute", "845"},
        {"conferencesRegistered", "1,2"},
        {"filesDownloadedToday", "2"},
        {"dailyDownloadLimitK", "2000"},
        {"dailyDownloadK", "100"},
        {"kept line 16", "16"},
        {"homePhone", "217-555-1234"},
        {"kept line 18", "12/21/93 14:05"},
        {"lastDateOn", "12-21-93"},
        {"expertMode", "N"},
        {"defaultProtocol", "Z"},
        {"lastNewFilesScanDate", "12/20/93"},
        {"timesOn", "42"},
        {"pageLength", "24"},
        {"kept line 24", "L24"},
        {"uploads", "5"},
        {"downloads", "12"},
        {"kept line 27", "L27"},
        {"connectionType", "REMOTE"},
        {"comPortText", "COM2"},
        {"comPort", "2"},
        {"birthDate", "01/15/65"},
        {"dteSpeed", "38400"},
        {"kept line 32", "L32"},
        {"connectionText", "MNP/V42BIS"},
        {"errorCorrected", "1"},
        {"kept line 34", "L34"},
        {"nodeNumber", "3"},
        {"kept line 36", "L36"},
        {"screenDisplay", "1"}}},
      {"CALLINFO.BBS, 30 lines, LF, speed code 6",
       "callinfo30_lf.bbs",
       "CALLINFO.BBS",
       {{"connectSpeed", "6"},
        {"localMode", "0"},
        {"nodeNumber", "1"},
        {"dteSpeed", ""},
        {"comPort", "2"},
        {"connectionText", ""},
        {"errorCorrected", "0"}}},
  };
  testing::ExpectFixtureFields(cases);
}

}  // namespace
}  // namespace dalwick::dropfile

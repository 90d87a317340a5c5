// Tests for the SFDOORS.DAT codec: every field each fixture gives.
#include <gtest/gtest.h>

#include "dropfile/record_fields_rig.h"

namespace dalwick::dropfile {
namespace {

// Checks the SFDOORS.DAT decoder against one stored fixture with CR LF line ends. The case names
// the fixture, the drop-file name it stands under and the record values expected from it as text,
// and the shared rig does the comparing. Entries called "kept line N" expect a line by its 1-based
// number.
TEST(SfDoors, FillsTheRecordFromEachFixture) {
  // The two login values differ on purpose: loginSeconds 33900 is 9 x 3600 + 25 x 60, which gives
  // loginTime 9:25, while loginMinute 870 is 14 x 60 + 30, not the 565 minutes of 9:25.
  const testing::FieldCase cases[] = {
      {"SFDOORS.DAT, CR LF",
       "sfdoors_crlf.dat",
       "SFDOORS.DAT",
       {{"dropFileType", "7"},
        {"userRecordNumber", "17"},
        {"userName", "JOHN SMITH"},
        {"password", "SECRET"},
        {"firstName", "JOHN"},
        {"connectSpeed", "2400"},
        {"comPort", "2"},
        {"minutesLeft", "60"},
        {"kept line 8", "8"},
        {"kept line 9", "L9"},
        {"ansiText", "TRUE"},
        {"ansiGraphics", "1"},
        {"colorMode", "1"},
        {"securityLevel", "110"},
        {"uploads", "5"},
        {"downloads", "12"},
        {"timeAllowed", "90"},
        {"loginSeconds", "33900"},
        {"loginTime", "9:25"},
        {"loginMinute", "870"},
        {"kept line 16", "16"},
        {"kept line 17", "L17"},
        {"kept line 20", "L20"},
        {"errorCorrected", "0"},
        {"kept line 22", "L22"},
        {"kept line 23", "L23"},
        {"nodeNumber", "3"},
        {"kept line 25", "25"},
        {"filesDownloadedToday", "2"},
        {"dailyDownloadLimitK", "2000"},
        {"dailyDownloadK", "100"},
        {"totalUploadK", "300"},
        {"totalDownloadK", "1500"},
        {"homePhone", "217-555-1234"},
        {"city", "SPRINGFIELD"},
        {"kept line 33", "L33"},
        {"lastDateOn", "12-21-93"},
        {"timesOn", "1"},
        {"screenDisplay", "1"}}},
  };
  testing::ExpectFixtureFields(cases);
}

}  // namespace
}  // namespace dalwick::dropfile

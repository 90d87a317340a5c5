// Tests for the TRIBBS.SYS codec: every field each fixture gives.
#include <gtest/gtest.h>

#include "dropfile/record_fields_rig.h"

namespace dalwick::dropfile {
namespace {

// Checks the TRIBBS.SYS decoder on two fixtures, one with LF and one with CR LF line ends, through
// the shared rig. Some expected values are not lines of the file: loginTime comes from the clock
// handed to the decoder, and timesOn, lastDateOn and screenDisplay are set by it.
TEST(TriBbs, FillsTheRecordFromEachFixture) {
  const testing::FieldCase cases[] = {
      {"TRIBBS.SYS, LF",
       "tribbs_lf.sys",
       "TRIBBS.SYS",
       {{"dropFileType", "10"},
        {"userRecordNumber", "17"},
        {"userName", "John Smith"},
        {"firstName", "John"},
        {"password", "SECRET"},
        {"securityLevel", "110"},
        {"expertMode", "N"},
        {"ansiGraphics", "1"},
        {"minutesLeft", "60"},
        {"homePhone", "217-555-1234"},
        {"city", "Springfield"},
        {"birthDate", "01/15/65"},
        {"nodeNumber", "3"},
        {"comPort", "2"},
        {"connectSpeed", "19200"},
        {"dteSpeed", "38400"},
        {"kept line 15", "L15"},
        {"errorCorrected", "1"},
        {"systemName", "Dalwick TriBBS"},
        {"sysopName", "Sysop Person"},
        {"sysopFirstName", "Sysop"},
        {"sysopLastName", "Person"},
        {"screenDisplay", "1"},
        {"loginTime", "14:30"},
        {"timesOn", "1"},
        {"lastDateOn", "01-01-80"}}},
      {"TRIBBS.SYS, CR LF, speeds 0 and 0",
       "tribbs_local_crlf.sys",
       "TRIBBS.SYS",
       {{"connectSpeed", "LOCAL"}, {"dteSpeed", "LOCAL"}}},
  };
  testing::ExpectFixtureFields(cases);
}

}  // namespace
}  // namespace dalwick::dropfile

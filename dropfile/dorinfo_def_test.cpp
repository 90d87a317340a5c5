// Tests for the DORINFOx.DEF codec: every field each fixture gives.
#include <gtest/gtest.h>

#include "dropfile/record_fields_rig.h"

namespace dalwick::dropfile {
namespace {

// Decodes DORINFOx.DEF fixtures under chosen file names and compares the named fields with the
// expected text. The first fixture is used under two names, which shows that the node comes from
// the digit in the name and not from the contents. The COM0 case covers a local caller: port 0
// sets connectSpeed to LOCAL, and dteSpeed, copied from it afterwards, follows.
TEST(DorInfo, FillsTheRecordFromEachFixture) {
  const testing::FieldCase cases[] = {
      {"DORINFO1.DEF, CR LF",
       "dorinfo1_crlf.def",
       "DORINFO1.DEF",
       {{"dropFileType", "6"},
        {"systemName", "DALWICK TEST BBS"},
        {"dropSysopFirstName", "SYSOP"},
        {"dropSysopLastName", "PERSON"},
        {"comPortText", "COM1"},
        {"comPort", "1"},
        {"dorInfoBaudLine", "19200 BAUD,N,8,1"},
        {"connectSpeed", "19200"},
        {"dteSpeed", "19200"},
        {"localMode", "0"},
        {"recordLockingText", "0"},
        {"firstName", "JOHN"},
        {"lastName", "SMITH"},
        {"userName", "JOHN SMITH"},
        {"city", "SPRINGFIELD"},
        {"graphicsModeText", "1"},
        {"colorMode", "1"},
        {"securityLevel", "110"},
        {"minutesLeft", "60"},
        {"kept line 13", "-1"},
        {"nodeNumber", "1"},
        {"screenDisplay", "1"},
        {"loginTime", "14:30"},
        {"loginMinute", "870"},
        {"timesOn", "1"},
        {"lastDateOn", "01-01-80"}}},
      {"DORINFO2.DEF gives node 2", "dorinfo1_crlf.def", "DORINFO2.DEF", {{"nodeNumber", "2"}}},
      {"DORINFO.DEF, 12 lines, LF, COM0",
       "dorinfo_local_lf.def",
       "DORINFO.DEF",
       {{"nodeNumber", "1"},
        {"comPort", "0"},
        {"connectSpeed", "LOCAL"},
        {"dteSpeed", "LOCAL"},
        {"localMode", "1"},
        {"graphicsModeText", "0"},
        {"colorMode", "0"},
        {"kept line 13", ""}}},
  };
  // Fields go by name and are compared as text, so flags appear as "0" or "1"; a case may list
  // just the fields it is about, as the DORINFO2.DEF one does.
  testing::ExpectFixtureFields(cases);
}

}  // namespace
}  // namespace dalwick::dropfile

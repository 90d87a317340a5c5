// Tests for the GTUSER.BBS codec: every field each fixture gives.
#include <gtest/gtest.h>

#include "dropfile/record_fields_rig.h"

namespace dalwick::dropfile {
namespace {

// Expected values are compared as text, so flags read "0" or "1" and the type is its number. Level
// 57 is 110 - 53, from a leading "5"; minute 845 is 14 * 60 + 5. The two speeds cover the comma
// split.
TEST(GtUser, FillsTheRecordFromEachFixture) {
  const testing::FieldCase cases[] = {
      {"GTUSER.BBS",
       "gtuser.bbs",
       "GTUSER.BBS",
       {{"dropFileType", "9"},
        {"securityLevel", "57"},
        {"firstName", "JOHN"},
        {"lastName", "SMITH JR"},
        {"userName", "JOHN SMITH JR"},
        {"dteSpeed", "38400"},
        {"connectSpeed", "19200"},
        {"localMode", "0"},
        {"colorMode", "1"},
        {"lastDateOn", "12-21-93"},
        {"loginTime", "14:05"},
        {"loginMinute", "845"},
        {"minutesLeft", "20"},
        {"screenDisplay", "1"}}},
  };
  testing::ExpectFixtureFields(cases);
}

}  // namespace
}  // namespace dalwick::dropfile

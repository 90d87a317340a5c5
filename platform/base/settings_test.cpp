// The word settings: the spellings understood, the values refused with the
// words allowed, and the pair of settings that only works together.
#include "platform/base/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace dalwick::platform {
namespace {

using Vars = std::map<std::string, std::string, std::less<>>;

TEST(WordSettings, EachSpellingIsReadAsTheTablesWordAndAnythingElseAsTheDefault) {
  struct Case {
    const WordSetting& setting;
    const char* value;  // nullptr: unset
    std::string_view word;
    bool known;  // no problem reported
  };
  // The row " on" is unknown because folding drops only '-' and '_', not spaces. The null and
  // empty rows are known because CheckSettings passes over such values without an entry.
  const Case cases[] = {
      {kTelnetSetting, nullptr, "auto", true},
      {kTelnetSetting, "", "auto", true},
      {kTelnetSetting, "on", "on", true},
      {kTelnetSetting, "ON", "on", true},
      {kTelnetSetting, "Off", "off", true},
      {kTelnetSetting, "maybe", "auto", false},
      {kTelnetSetting, " on", "auto", false},
      {kCharsetSetting, "utf8", "utf8", true},
      {kCharsetSetting, "UTF-8", "utf8", true},
      {kCharsetSetting, "utf_8", "utf8", true},
      {kCharsetSetting, "CP437", "cp437", true},
      {kCharsetSetting, "cp-437", "cp437", true},
      {kCharsetSetting, "latin1", "auto", false},
      {kCharsetSetting, "AUTO", "auto", true},
      {kDetectSetting, "OFF", "off", true},
      {kDetectSetting, "yes", "on", false},
      {kDetectSetting, "0", "on", false},
      {kSysopTerminalSetting, "YES", "yes", true},
      {kSysopTerminalSetting, "No", "no", true},
      {kSysopTerminalSetting, "sometimes", "auto", false},
  };
  for (const Case& c : cases) {
    // The null test comes first because a string must not be built from a null pointer.
    SCOPED_TRACE(std::string(c.setting.name) + "=" + (c.value ? c.value : "(unset)"));
    // A fresh environment for each row holds one variable at most. With no locale in it the check
    // of the pair cannot fire, so a problem found below belongs to the row's own value, even for
    // DALWICK_DETECT=OFF.
    MapEnvironment env;
    if (c.value != nullptr) env.Set(std::string(c.setting.name), c.value);
    EXPECT_EQ(WordOf(env, c.setting), c.word);
    bool problem = false;
    for (const SettingCheck& check : CheckSettings(env))
      problem = problem || !check.problem.empty();
    EXPECT_EQ(problem, !c.known);
  }
}

TEST(WordSettings, AnUnknownValueIsNamedWithTheWordsAllowedAndTheDefaultTaken) {
  // DALWICK_LINE is not in the table, so it adds no entry and three remain of the four variables.
  // DALWICK_DETECT=yes falls back to on, which keeps the check of the pair out as well.
  const MapEnvironment env(Vars{{"DALWICK_TELNET", "maybe"},
                                {"DALWICK_CHARSET", "latin1"},
                                {"DALWICK_DETECT", "yes"},
                                {"DALWICK_LINE", "stdio"}});
  const std::vector<SettingCheck> checks = CheckSettings(env);
  // This must stop the test on failure, since the lines below index the list. They also rely on
  // the entries following the order of kWordSettings, not that of the map.
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_EQ(checks[0].setting, "DALWICK_TELNET=maybe");
  EXPECT_EQ(checks[0].problem, "not a known value (auto, on, off); the door takes auto");
  EXPECT_EQ(checks[1].setting, "DALWICK_CHARSET=latin1");
  EXPECT_EQ(checks[1].problem, "not a known value (auto, cp437, utf8); the door takes auto");
  EXPECT_EQ(checks[2].setting, "DALWICK_DETECT=yes");
  EXPECT_EQ(checks[2].problem, "not a known value (on, off); the door takes on");
}

TEST(WordSettings, DetectOffWithTheCharsetOnAutoIsNamedOnlyWhereTheHostAsksForUtf8) {
  struct Case {
    const char* name;
    Vars vars;
    bool named;
  };
  // The rows with LC_ALL differ in one point: "C" has no dot, so its codeset is empty and the
  // answer is no before LANG is read, while an empty LC_ALL is skipped and LANG decides. The
  // ISO-8859-1 row folds to "iso88591", which is not "utf8".
  const Case cases[] = {
      {"LANG asks for UTF-8", {{"DALWICK_DETECT", "off"}, {"LANG", "C.UTF-8"}}, true},
      {"LC_CTYPE asks", {{"DALWICK_DETECT", "off"}, {"LC_CTYPE", "en_US.utf8"}}, true},
      {"a modifier after the codeset",
       {{"DALWICK_DETECT", "OFF"}, {"LANG", "de_DE.UTF-8@euro"}},
       true},
      {"the charset said auto",
       {{"DALWICK_DETECT", "off"}, {"DALWICK_CHARSET", "auto"}, {"LANG", "C.UTF-8"}},
       true},
      {"LC_ALL wins over LANG",
       {{"DALWICK_DETECT", "off"}, {"LC_ALL", "C"}, {"LANG", "C.UTF-8"}},
       false},
      {"an empty LC_ALL does not count",
       {{"DALWICK_DETECT", "off"}, {"LC_ALL", ""}, {"LANG", "C.UTF-8"}},
       true},
      {"a Latin-1 host", {{"DALWICK_DETECT", "off"}, {"LANG", "de_DE.ISO-8859-1"}}, false},
      {"no locale at all", {{"DALWICK_DETECT", "off"}}, false},
      {"the charset set to utf8",
       {{"DALWICK_DETECT", "off"}, {"DALWICK_CHARSET", "UTF-8"}, {"LANG", "C.UTF-8"}},
       false},
      {"the charset set to cp437",
       {{"DALWICK_DETECT", "off"}, {"DALWICK_CHARSET", "cp437"}, {"LANG", "C.UTF-8"}},
       false},
      {"detection on", {{"LANG", "C.UTF-8"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary environment lasts only for this statement, which is enough: each SettingCheck
    // owns its strings.
    const std::vector<SettingCheck> checks = CheckSettings(MapEnvironment(c.vars));
    // CheckSettings adds the pair after the single settings, so looking at the last entry is
    // enough. The test for an empty list must come first: the "detection on" row sets only LANG
    // and yields no entry, and back() on an empty vector is undefined.
    const bool named =
        !checks.empty() &&
        checks.back().setting == "DALWICK_DETECT=off with DALWICK_CHARSET left on auto";
    EXPECT_EQ(named, c.named);
    if (named) {
      // Checks that the message tells the sysop a way out, without tying the test to its full
      // wording.
      EXPECT_NE(checks.back().problem.find("set DALWICK_CHARSET=utf8"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace dalwick::platform

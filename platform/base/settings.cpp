// The word settings: their spellings, their checks, the pairs that go together.
#include "platform/base/settings.h"

#include <algorithm>

namespace dalwick::platform {
namespace {

// A word as the table compares it: ASCII lower case, without '-' and '_'.
std::string Folded(std::string_view text) {
  std::string folded;
  for (char c : text) {
    if (c == '-' || c == '_') continue;
    // Letters are folded by hand so that the process locale has no say; bytes outside A to Z pass
    // unchanged.
    folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return folded;
}

// The table's word for a value, or an empty view when it is none of them.
std::string_view Match(std::string_view value, const WordSetting& setting) {
  const std::string folded = Folded(value);
  for (std::string_view word : setting.words) {
    // Both sides are folded, but the table's own word is returned: a view of `folded` would dangle
    // once the function ends.
    if (folded == Folded(word)) return word;
  }
  return {};
}

std::string WordList(const WordSetting& setting) {
  std::string list;
  for (std::string_view word : setting.words) {
    if (!list.empty()) list += ", ";
    list += word;
  }
  return list;
}

std::string Assignment(std::string_view name, std::string_view value) {
  return std::string(name) + "=" + std::string(value);
}

}  // namespace

std::string_view WordOf(const Environment& env, const WordSetting& setting) {
  const std::optional<std::string> value = env.Get(setting.name);
  if (!value || value->empty()) return setting.words.front();
  const std::string_view word = Match(*value, setting);
  return word.empty() ? setting.words.front() : word;
}

bool LocaleAsksForUtf8(const Environment& env, std::string* decidedBy) {
  // The order is the precedence. The first variable that is set and not empty decides, even when
  // its answer is no, so LC_ALL=C hides a LANG of C.UTF-8.
  for (std::string_view name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::optional<std::string> value = env.Get(name);
    if (!value || value->empty()) continue;
    // The codeset follows the dot: "en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro".
    const std::size_t dot = value->find('.');
    // The count stops before a modifier: in "de_DE.UTF-8@euro" the dot is at 5 and the '@' at 11,
    // so 11 - 5 - 1 = 5 characters, "UTF-8", are folded to "utf8". Without an '@' the count is
    // huge and substr stops at the end of the text.
    const std::string codeset =
        dot == std::string::npos ? "" : Folded(value->substr(dot + 1, value->find('@') - dot - 1));
    if (codeset != "utf8") return false;
    if (decidedBy != nullptr) *decidedBy = Assignment(name, *value);
    return true;
  }
  return false;
}

std::vector<SettingCheck> CheckSettings(const Environment& env) {
  std::vector<SettingCheck> checks;
  for (const WordSetting& setting : kWordSettings) {
    const std::optional<std::string> value = env.Get(setting.name);
    if (!value || value->empty()) continue;
    SettingCheck check{.setting = Assignment(setting.name, *value), .problem = ""};
    if (Match(*value, setting).empty()) {
      check.problem = "not a known value (" + WordList(setting) + "); the door takes " +
                      std::string(setting.words.front());
    }
    // An understood value is added too, with an empty problem, so a caller must look at the
    // problem and not at the size of the list.
    checks.push_back(std::move(check));
  }
  std::string locale;
  // WordOf gives the word in effect, so a misspelt charset such as latin1 counts as auto here and
  // can bring this entry besides its own. A misspelt DALWICK_DETECT counts as on and does not.
  if (WordOf(env, kDetectSetting) == "off" && WordOf(env, kCharsetSetting) == "auto" &&
      LocaleAsksForUtf8(env, &locale)) {
    checks.push_back(
        {.setting = "DALWICK_DETECT=off with DALWICK_CHARSET left on auto",
         .problem = "this host asks for UTF-8 (" + locale +
                    "), but without the terminal's answer every caller gets code page 437 "
                    "(broken boxes on a UTF-8 terminal); set DALWICK_CHARSET=utf8 (or cp437), "
                    "or DALWICK_DETECT=on"});
  }
  return checks;
}

}  // namespace dalwick::platform

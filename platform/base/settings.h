// The door's settings that take one of a few words (DALWICK_TELNET,
// DALWICK_CHARSET, DALWICK_DETECT, DALWICK_SYSOP_TERMINAL): one table of
// their names and words, read the same way by the door and by --check.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/environment.h"

namespace dalwick::platform {

/// A setting and the words it takes; the first word is its default.
struct WordSetting {
  std::string_view name;
  std::span<const std::string_view> words;
};

inline constexpr std::string_view kTelnetWords[] = {"auto", "on", "off"};
inline constexpr std::string_view kCharsetWords[] = {"auto", "cp437", "utf8"};
inline constexpr std::string_view kDetectWords[] = {"on", "off"};
inline constexpr std::string_view kSysopTerminalWords[] = {"auto", "yes", "no"};

inline constexpr WordSetting kTelnetSetting{"DALWICK_TELNET", kTelnetWords};
inline constexpr WordSetting kCharsetSetting{"DALWICK_CHARSET", kCharsetWords};
inline constexpr WordSetting kDetectSetting{"DALWICK_DETECT", kDetectWords};
inline constexpr WordSetting kSysopTerminalSetting{"DALWICK_SYSOP_TERMINAL", kSysopTerminalWords};

/// Every setting of words, in the order the sysop's guide lists them.
inline constexpr std::array<WordSetting, 4> kWordSettings{kTelnetSetting, kCharsetSetting,
                                                          kDetectSetting, kSysopTerminalSetting};

/// The word the setting is set to, as the table spells it: case, '-' and '_'
/// do not count ("UTF-8" and "Utf_8" are utf8, "ON" is on). Unset, empty or
/// not one of its words: the default.
std::string_view WordOf(const Environment& env, const WordSetting& setting);

/// A setting as the door reads it, and what is wrong with it.
struct SettingCheck {
  std::string setting;  // "DALWICK_TELNET=maybe"; for a pair of settings, both
  std::string problem;  // empty: the value is understood
};

/// The word settings that are set, each with its problem (a value not among
/// its words is named with the words allowed and the default taken), then a
/// problem of settings that only work together: DALWICK_DETECT=off with the
/// character set left on auto, on a host whose locale asks for UTF-8, gives
/// every caller code page 437.
std::vector<SettingCheck> CheckSettings(const Environment& env);

/// Whether the locale of `env` (LC_ALL, else LC_CTYPE, else LANG: the first
/// that is set and not empty) asks for UTF-8; the variable that decided
/// ("LANG=C.UTF-8") in `*decidedBy` when it does.
bool LocaleAsksForUtf8(const Environment& env, std::string* decidedBy = nullptr);

}  // namespace dalwick::platform

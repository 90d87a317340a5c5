// The conversions the PCBoard readers make of record bytes, shared with the
// writers (a field whose value did not change goes back as its bytes were).
#pragma once

#include <string>
#include <string_view>

#include "dropfile/pcboard_records.h"

namespace dalwick::dropfile {

/// A PCBOARD.SYS switch text: on when "-1".
bool SwitchFromPcb(std::string_view text);
/// The graphics byte as "Y" or "N".
std::string GraphicsFromPcb(std::string_view text);
/// A YYMMDD date field as MM-DD-YY, by moving the characters.
std::string DateFromYymmdd(std::string_view field);
/// The PCBOARD.SYS in the folder of a USERS.SYS path.
std::string PcbSysPathBeside(const std::string& usersSysPath);
/// A NUL-padded USERS.SYS text: NULs as blanks, trimmed.
std::string UsersSysText(std::string_view field);
/// The alias of a 285-byte USERS.SYS record (empty when its flag byte is "0").
std::string UsersSysAlias(const BinaryRecord& usersSys);

}  // namespace dalwick::dropfile

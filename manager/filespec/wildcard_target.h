// forcemat: target names built from a wildcard pattern and a found name.
#pragma once

#include <string>
#include <string_view>

namespace dalwick::manager {

/// A name in the fixed 12-character form "BASENAME.EXT": base cut to 8 and
/// extension to 3, a "*" and what follows it turned into "?", blank-padded.
std::string NormalizeEightThree(std::string_view name);

/// The pattern's characters, with the name's where the pattern has "?",
/// blanks removed: "*.BAK" with DALWICK.DAT gives DALWICK.BAK.
std::string ForceMatch(std::string_view pattern, std::string_view name);

}  // namespace dalwick::manager

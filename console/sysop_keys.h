// The sysop's keys as one table: the dispatch during any field input and the
// key help page are both read from it.
#pragma once

#include <span>
#include <string_view>

#include "console/console.h"
#include "platform/keys/keyboard.h"
#include "record/caller_session.h"

namespace dalwick::console {

/// One of the sysop's keys: its scan code, what the key help page says of it
/// and what it does.
struct SysopKey {
  platform::Scan scan = platform::Scan::kNone;
  /// Its entry on row 25 of the help page ("F3=Print"); empty for none.
  std::string_view functionHelp{};
  /// The session's switch the key toggles, shown in brackets after its entry.
  bool record::CallerSession::*toggles = nullptr;
  /// Its entry on row 24 of the help page, with the blanks after it: for the
  /// PCBoard drop files, and for the others.
  std::string_view pcboardHelp{};
  std::string_view otherHelp{};
  /// What the key does (a toggle's own action is the toggle).
  void (*action)(Console&) = nullptr;
  /// The key ends with a pause of its own (the shell's), whose Enter answers
  /// a pause prompt the key interrupted too.
  bool answersPause = false;
};

/// The sysop's keys, in the order of the help page.
std::span<const SysopKey> SysopKeys();

/// Acts on a key the sysop pressed at the local keyboard; keys that are not
/// in the table are ignored. True when the caller's Enter ended a pause of
/// the key's own, which answers a pause prompt the key interrupted as well.
bool HandleSysopKey(Console& console, platform::Key key);

}  // namespace dalwick::console

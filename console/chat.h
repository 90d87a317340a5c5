// The sysop's chat with the caller (F10).
#pragma once

#include "console/console.h"

namespace dalwick::console {

/// Chats until the sysop presses Esc: both sides type into one field, seen on
/// both screens; the chat's minutes are given back to the caller, and both
/// screens return to what they showed.
void SysopChat(Console& console);

}  // namespace dalwick::console

// The door's main flow: start-up, greeting and banner, the flag search, the
// caller's answer and the way out.
#pragma once

#include "door/download_menu.h"
#include "session/session_context.h"

namespace dalwick::door {

/// Runs one visit from start-up to session end; ends by throwing
/// common::ProgramExit like every way out of the door.
[[noreturn]] void RunDoor(session::SessionContext& ctx, DoorParts& parts);

}  // namespace dalwick::door

// The manager's title screen and main menu, the loop every operation returns to.
#pragma once

#include "manager/manager_parts.h"

namespace dalwick::manager {

/// The title: "Dalwick" in block letters, the typed slogan, a press-Enter pause, the fade.
void ShowTitle(ManagerParts& parts);

/// Shows the menu window, reads the choice and runs it, again and again;
/// returns when the choice is anything but A, P, R, S or L.
void ManagerMenu(ManagerParts& parts);

/// The whole program: the title, then the menu.
void RunManager(ManagerParts& parts);

}  // namespace dalwick::manager

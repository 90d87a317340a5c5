// The door's "Top Ten" bulletin: a file named after the door with ".BUL".
#pragma once

#include <string_view>

#include "console/console.h"
#include "platform/files/file_names.h"

namespace dalwick::console {

/// Clears the screen; with answer "Y" asks first whether the caller wants the
/// list ("N" returns at once); shows the first lines of the door's bulletin
/// (doorName + ".BUL"), or says it is missing, and waits for Enter.
void ShowTopTen(Console& console, const platform::FileNames& files, std::string_view answer);

}  // namespace dalwick::console

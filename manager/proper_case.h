// Names and comments capitalised per run of letters.
#pragma once

#include <string>

namespace dalwick::manager {

/// Makes the first ASCII letter of every run of letters upper case and the
/// rest of the run lower case; other bytes stay and end the run.
void ProperCase(std::string& text);

}  // namespace dalwick::manager

// How a session ended, in the words the console's tests write it in.
#pragma once

#include <string>

#include "console/console.h"

namespace dalwick::console {

inline std::string Named(SessionEnding ending) {
  switch (ending) {
    case SessionEnding::kFarewellScreen:
      return "farewell";
    case SessionEnding::kQuiet:
      return "quiet";
    case SessionEnding::kCarrierLost:
      return "carrier lost";
  }
  return "?";
}

}  // namespace dalwick::console

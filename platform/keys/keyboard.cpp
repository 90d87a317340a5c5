// The PC keyboard's extended keys as text, and the keyboard of a door with no console.
#include "platform/keys/keyboard.h"

namespace dalwick::platform {

std::string ExtendedKey(Scan scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

std::string NoKeyboard::ReadKey() {
  return {};
}

int NoKeyboard::WaitHandle() const {
  return -1;
}

bool NoKeyboard::HungUp() const {
  return true;
}

}  // namespace dalwick::platform

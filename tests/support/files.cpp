// Files the whole-program tests read back whole, and the DOOR.SYS they give the door.
#include "tests/support/files.h"

#include <fstream>
#include <sstream>

namespace dalwick::testing {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace dalwick::testing

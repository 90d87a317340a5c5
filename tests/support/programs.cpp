// Where the whole-program tests find the built programs.
#include "tests/support/programs.h"

#include <cstdlib>
#include <filesystem>

namespace dalwick::testing {

std::string BinDir() {
  if (const char* dir = std::getenv("DALWICK_BIN_DIR")) return dir;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

}  // namespace dalwick::testing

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

std::string LinuxBbsDoorSys() {
  std::string doorSys;
  // Readers of DOOR.SYS find a field by its line number, so order and count matter: "060", the
  // minutes left, has to stay the 19th entry.
  for (const char* line :
       {"COM1:",    "38400",      "8",           "1",        "38400",    "Y",      "N",   "N",
        "N",        "John Smith", "Springfield", "555-1234", "555-5678", "SECRET", "100", "5",
        "12/20/93", "3600",       "060",         "NG",       "24",       "N",      "1",   "1",
        "12/31/99", "7",          "Z",           "0",        "0",        "0",      "1000"}) {
    doorSys += std::string(line) + "\n";
  }
  return doorSys;
}

}  // namespace dalwick::testing

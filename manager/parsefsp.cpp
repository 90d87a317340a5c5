// A full file spec split into drive, directory and name.
#include "manager/parsefsp.h"

#include <algorithm>

#include "common/rinstr.h"

namespace dalwick::manager {
namespace {

// Writes `part` over the buffer from its first character; the length written.
int Overwrite(std::string& buffer, std::string_view part) {
  const size_t n = std::min(buffer.size(), part.size());
  buffer.replace(0, n, part.substr(0, n));
  return static_cast<int>(n);
}

}  // namespace

void ParseFileSpec(std::string_view full, std::string& drive, std::string& directory,
                   std::string& name, int& driveLength, int& directoryLength, int& nameLength) {
  driveLength = 0;
  directoryLength = 0;
  if (full.size() >= 2 && full[1] == ':') {
    driveLength = Overwrite(drive, full.substr(0, 1));
    full.remove_prefix(2);
  }
  int p = 0;
  common::ReverseInstr(full, "\\", p);
  if (p == 1) {
    directoryLength = Overwrite(directory, "\\");
  } else if (p > 1) {
    directoryLength = Overwrite(directory, full.substr(0, static_cast<size_t>(p - 1)));
  }
  nameLength = Overwrite(name, full.substr(static_cast<size_t>(p)));
}

}  // namespace dalwick::manager

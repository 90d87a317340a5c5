// parsefsp: a full file spec split into drive, directory and name.
#include "manager/filespec/spec_parts.h"

#include "common/rinstr.h"

namespace dalwick::manager {

SpecParts ParseFileSpec(std::string_view full) {
  SpecParts parts;
  if (full.size() >= 2 && full[1] == ':') {
    parts.drive = std::string(full.substr(0, 1));
    full.remove_prefix(2);
  }
  int p = 0;
  common::ReverseInstr(full, "\\", p);
  if (p == 1) {
    parts.directory = "\\";
  } else if (p > 1) {
    parts.directory = std::string(full.substr(0, static_cast<size_t>(p - 1)));
  }
  parts.name = std::string(full.substr(static_cast<size_t>(p)));
  return parts;
}

}  // namespace dalwick::manager

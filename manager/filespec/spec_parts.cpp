// parsefsp: a full file spec split into drive, directory and name.
#include "manager/filespec/spec_parts.h"

#include "common/last_occurrence.h"

namespace dalwick::manager {

SpecParts ParseFileSpec(std::string_view full) {
  SpecParts parts;
  if (full.size() >= 2 && full[1] == ':') {
    parts.drive.assign(1, full[0]);
    full.remove_prefix(2);
  }
  const int p = common::ReverseInstr(full, "\\");
  if (p == 1) {
    parts.directory.assign(1, '\\');
  } else if (p > 1) {
    parts.directory.assign(full.substr(0, static_cast<size_t>(p - 1)));
  }
  parts.name.assign(full.substr(static_cast<size_t>(p)));
  return parts;
}

}  // namespace dalwick::manager

// extfspec: any file spec turned into a full, checked drive:\path\name.ext spec in 8.3 form.
#pragma once

#include <string>
#include <string_view>

#include "manager/filespec/dos_files.h"

namespace dalwick::manager {

/// Codes of ExtendFileSpec.
inline constexpr int kSpecInvalid = -1, kSpecValid = 0, kSpecNoDrive = 1, kSpecNoDirectory = 2;

/// A spec made full, and whether it holds.
struct FullSpec {
  std::string full;  // empty when the spec is invalid
  int code = kSpecValid;
};

/// Upper-cases `spec`, checks its characters, puts the current drive and
/// directory in front of a relative spec, resolves "." and "..", cuts every
/// part to 8.3, adds `defaultExtension` to a name without one and "*.*" to a
/// directory. code: -1 invalid, 0 valid, 1 no such drive, 2 no such directory.
FullSpec ExtendFileSpec(DosDisk& disk, std::string_view spec, std::string_view defaultExtension);

}  // namespace dalwick::manager

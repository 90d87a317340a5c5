// parsefsp: a full file spec split into drive, directory and name.
#pragma once

#include <string>
#include <string_view>

namespace dalwick::manager {

/// The parts of a full spec: the drive letter (empty without "X:"), the
/// directory without a trailing backslash ("\" for the root, empty without
/// one) and the name.
struct SpecParts {
  std::string drive, directory, name;
};

/// Splits `full` at a leading "X:" and at its last backslash.
SpecParts ParseFileSpec(std::string_view full);

}  // namespace dalwick::manager

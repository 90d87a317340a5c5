// A full file spec split into drive, directory and name.
#pragma once

#include <string>
#include <string_view>

namespace dalwick::manager {

/// Writes the drive letter, the directory (no trailing backslash; "\" for the
/// root) and the name of `full` over the blank-filled buffers `drive`,
/// `directory` and `name`, each cut to its buffer's size; the lengths say how
/// much of each buffer is valid.
void ParseFileSpec(std::string_view full, std::string& drive, std::string& directory,
                   std::string& name, int& driveLength, int& directoryLength, int& nameLength);

}  // namespace dalwick::manager

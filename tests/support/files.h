// Files the whole-program tests read back whole.
#pragma once

#include <filesystem>
#include <string>

namespace dalwick::testing {

/// The bytes of the file at `path`, "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace dalwick::testing

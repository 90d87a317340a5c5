// Files the whole-program tests read back whole, and the DOOR.SYS they give the door.
#pragma once

#include <filesystem>
#include <string>

#include "tests/harness/harness.h"

namespace dalwick::testing {

/// The bytes of the file at `path`, "" when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

/// A 31-line DOOR.SYS for John Smith on COM1 with an hour left ("060"), with
/// bare LF line ends, as BBS software on Linux writes it: the benchmarks' too.
using harness::LinuxBbsDoorSys;

}  // namespace dalwick::testing

// Where the whole-program tests find the built programs.
#pragma once

#include <string>

namespace dalwick::testing {

/// The folder of the built programs: DALWICK_BIN_DIR (CTest sets it), else
/// the folder of the running test program, which is built beside them.
std::string BinDir();

}  // namespace dalwick::testing

// Fuzz target: the DORINFOx.DEF reader (and its write-back) on any bytes.
#include "dropfile/getsys.h"
#include "dropfile/getsys_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunReader(data, size, "DORINFO1.DEF", ReadDorInfo,
                            fuzzing::InputAs("DORINFO1.DEF"));
}

// Fuzz target: the CALLINFO.BBS reader (and its write-back) on any bytes.
#include "dropfile/getsys.h"
#include "dropfile/getsys_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunReader(data, size, "CALLINFO.BBS", ReadCallInfo,
                            fuzzing::InputAs("CALLINFO.BBS"));
}

// Fuzz target: the DOOR32.SYS codec, decoding any bytes and encoding what it decoded.
#include "dropfile/codec_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunCodec(data, size, "DOOR32.SYS", fuzzing::InputAs("DOOR32.SYS"));
}

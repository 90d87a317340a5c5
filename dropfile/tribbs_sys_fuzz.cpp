// Fuzz target: the TRIBBS.SYS codec, decoding any bytes and encoding what it decoded.
#include "dropfile/codec_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunCodec(data, size, "TRIBBS.SYS", fuzzing::InputAs("TRIBBS.SYS"));
}

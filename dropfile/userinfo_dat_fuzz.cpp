// Fuzz target: the USERINFO.DAT codec over the DOOR.SYS beside it, on any bytes.
#include "dropfile/codec_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunCodec(data, size, "USERINFO.DAT",
                           [](testing::MemoryFiles& node, const std::string& input) {
                             node.files["DOOR.SYS"] = testing::Fixture("door52_crlf.sys");
                             node.files["USERINFO.DAT"] = input;
                           });
}

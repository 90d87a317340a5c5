// Fuzz target: the PCBOARD.SYS codec on any PCBOARD.DAT bytes, with PCBOARD.SYS
// and the users file from the fixtures.
#include "dropfile/codec_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunCodec(data, size, "PCBOARD.SYS",
                           [](testing::MemoryFiles& node, const std::string& input) {
                             node.files["PCBOARD.DAT"] = input;
                             node.files["PCBOARD.SYS"] = testing::Fixture("pcboard.sys");
                             node.files["USERS.PCB"] = testing::Fixture("users.pcb");
                           });
}

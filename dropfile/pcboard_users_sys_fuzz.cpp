// Fuzz target: the USERS.SYS codec on any USERS.SYS bytes, with PCBOARD.SYS,
// PCBOARD.DAT and the users file from the fixtures.
#include "dropfile/codec_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunCodec(data, size, "USERS.SYS",
                           [](testing::MemoryFiles& node, const std::string& input) {
                             node.files["USERS.SYS"] = input;
                             node.files["PCBOARD.SYS"] = testing::Fixture("pcboard.sys");
                             node.files["USERS.PCB"] = testing::Fixture("users.pcb");
                             node.files["PCBOARD.DAT"] = testing::Fixture("pcboard.dat");
                           });
}

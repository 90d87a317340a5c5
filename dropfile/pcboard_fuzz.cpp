// Fuzz target: the PCBOARD.SYS codec. The input's first 128 bytes are
// PCBOARD.SYS, the rest the users file; PCBOARD.DAT is the fixture.
#include "dropfile/codec_fuzz_rig.h"
#include "dropfile/pcboard_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunCodec(
      data, size, "PCBOARD.SYS", [](testing::MemoryFiles& node, const std::string& input) {
        node.files["PCBOARD.SYS"] = input.substr(0, kPcbSysRecordSize);
        node.files["USERS.PCB"] =
            input.size() > kPcbSysRecordSize ? input.substr(kPcbSysRecordSize) : "";
        node.files["PCBOARD.DAT"] = testing::Fixture("pcboard.dat");
      });
}

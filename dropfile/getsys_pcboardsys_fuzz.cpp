// Fuzz target: the PCBOARD.SYS reader and write-back. The input's first 128
// bytes are PCBOARD.SYS, the rest the users file; PCBOARD.DAT is the fixture.
#include "dropfile/getsys.h"
#include "dropfile/getsys_fuzz_rig.h"
#include "dropfile/pcboard_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunReader(data, size, "PCBOARD.SYS", ReadPcboardSys,
                            [](testing::DropFileRig& rig, const std::string& input) {
                              rig.Write("PCBOARD.SYS", input.substr(0, kPcbSysRecordSize));
                              rig.Write("USERS.PCB", input.size() > kPcbSysRecordSize
                                                         ? input.substr(kPcbSysRecordSize)
                                                         : "");
                              rig.Write("PCBOARD.DAT", testing::Fixture("pcboard.dat"));
                            });
}

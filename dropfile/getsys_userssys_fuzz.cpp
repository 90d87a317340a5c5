// Fuzz target: the USERS.SYS reader and write-back on any USERS.SYS bytes,
// with PCBOARD.SYS, PCBOARD.DAT and the users file from the fixtures.
#include "dropfile/getsys.h"
#include "dropfile/getsys_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunReader(data, size, "USERS.SYS", ReadUsersSys,
                            [](testing::DropFileRig& rig, const std::string& input) {
                              rig.Write("USERS.SYS", input);
                              rig.Write("PCBOARD.SYS", testing::Fixture("pcboard.sys"));
                              rig.Write("USERS.PCB", testing::Fixture("users.pcb"));
                              rig.Write("PCBOARD.DAT", testing::Fixture("pcboard.dat"));
                            });
}

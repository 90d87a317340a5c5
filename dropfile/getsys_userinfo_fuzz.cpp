// Fuzz target: the USERINFO.DAT reader over the DOOR.SYS beside it (and the write-back) on any
// bytes.
#include "dropfile/getsys.h"
#include "dropfile/getsys_fuzz_rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunReader(data, size, "USERINFO.DAT", ReadDropFile,
                            [](testing::DropFileRig& rig, const std::string& input) {
                              rig.Write("DOOR.SYS", testing::Fixture("door52_crlf.sys"));
                              rig.Write("USERINFO.DAT", input);
                            });
}

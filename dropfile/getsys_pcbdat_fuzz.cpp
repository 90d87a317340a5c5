// Fuzz target: the PCBOARD.DAT reader (through the PCBOARD.SYS reader, and
// the write-back) on any PCBOARD.DAT bytes. Line 29 of the input may name any
// name; it is kept to a name inside the node's folder, so that the
// write-back never touches a file outside it.
#include "dropfile/dropfile_text.h"
#include "dropfile/getsys.h"
#include "dropfile/getsys_fuzz_rig.h"

namespace {

std::string InsideTheFolder(const std::string& dat) {
  dalwick::dropfile::TextLines text = dalwick::dropfile::SplitLines(dat);
  if (text.lines.size() >= 29) {
    std::string& users = text.lines[28];
    if (users.find_first_of("/\\:") != std::string::npos || users.find("..") != std::string::npos ||
        users.empty() || users == ".") {
      users = "USERS.PCB";
    }
  }
  return dalwick::dropfile::JoinLines(text.lines, text.ends);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dalwick::dropfile;
  return fuzzing::RunReader(data, size, "PCBOARD.SYS", ReadPcboardSys,
                            [](testing::DropFileRig& rig, const std::string& input) {
                              rig.Write("PCBOARD.DAT", InsideTheFolder(input));
                              rig.Write("PCBOARD.SYS", testing::Fixture("pcboard.sys"));
                              rig.Write("USERS.PCB", testing::Fixture("users.pcb"));
                            });
}

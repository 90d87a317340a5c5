// What every drop-file reader's fuzz target shares: one node's folder, the
// console on fakes, and a run of the reader (and, when it reads, the write-back)
// on the fuzzer's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "dropfile/getsys_test_rig.h"
#include "dropfile/putsys.h"

namespace dalwick::dropfile::fuzzing {

/// Writes the node's files (`files` gets the rig and the input), runs `reader`
/// on `dropFile`, and writes the session back when the reader returned. The
/// ways a reader ends the program (a missing file, a blank speed) are expected.
template <class Files>
int RunReader(const std::uint8_t* data, std::size_t size, const char* dropFile,
              void (*reader)(DropFileContext&), Files files) {
  // In memory where the system has it: the write-back flushes every file to disk.
  static testing::DropFileRig rig(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
  rig.session = record::CallerSession{};
  rig.console.state = console::ConsoleState{};
  rig.clock.slept = std::chrono::milliseconds(0);
  std::error_code ignored;
  std::filesystem::remove(rig.Path("TOLVANE.ERR"), ignored);
  const std::string input(reinterpret_cast<const char*>(data), size);
  files(rig, input);
  rig.UseDropFile(dropFile);
  if (rig.ExitCodeOf([&] { reader(rig.ctx); }) == -1) {
    rig.FinishStartUp();
    rig.ExitCodeOf([&] { WriteBackDropFile(rig.ctx); });
  }
  return 0;
}

/// A text drop file that is the input.
inline auto InputAs(const char* name) {
  return [name](testing::DropFileRig& rig, const std::string& input) { rig.Write(name, input); };
}

}  // namespace dalwick::dropfile::fuzzing

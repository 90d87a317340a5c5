// What every codec's fuzz target shares: a node's files in memory, the
// decoder run on the fuzzer's bytes and, when it gives a caller, the start-up
// steps, a minute in the door and the encoder (its writes made, not stored).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "dropfile/codec_rig.h"

namespace dalwick::dropfile::fuzzing {

/// Fills the node's files (`files` gets them and the input), decodes
/// `dropFile` from them and encodes the session back when it decoded.
template <class Files>
int RunCodec(const std::uint8_t* data, std::size_t size, const char* dropFile, Files files) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  testing::MemoryFiles node;
  files(node, input);
  const platform::LocalTime now{.year = 2026, .month = 12, .day = 24, .hour = 14, .minute = 30};
  auto decoded = testing::DecodeFrom(node, dropFile, now);
  if (auto* session = std::get_if<record::CallerSession>(&decoded)) {
    testing::FinishStartUp(*session, now);
    platform::LocalTime later = now;
    later.minute += 1;
    record::UpdateSessionTime(*session, later.hour * 60 + later.minute);
    // The encoder's writes are made and dropped: laying a record at the
    // offset a fuzzed record number gives would grow the node's files in
    // memory to megabytes an input and measure the rig, not the codec.
    const DropFileCodec* codec = CodecForType(session->dropFileType);
    if (codec != nullptr && codec->encode != nullptr) (void)codec->encode(*session, later);
  }
  return 0;
}

/// A text drop file that is the input.
inline auto InputAs(const char* name) {
  return [name](testing::MemoryFiles& node, const std::string& input) { node.files[name] = input; };
}

}  // namespace dalwick::dropfile::fuzzing

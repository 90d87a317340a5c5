// Fuzz target: the UTF-8 decoder on any bytes from a terminal, cut at every
// point, and the door's code page 437 through the codec and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/line/utf8_codec.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using dalwick::platform::Cp437ToUtf8Terminal;
  using dalwick::platform::Utf8Decoder;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string whole = Utf8Decoder{}.Decode(in);
  Check(whole.size() <= in.size());
  const std::size_t cuts = in.size() < 1024 ? in.size() : 1024;
  for (std::size_t cut = 1; cut <= cuts; ++cut) {
    Utf8Decoder decoder;
    std::string split = decoder.Decode(in.substr(0, cut));
    split += decoder.Decode(in.substr(cut));
    Check(split == whole);
  }
  Utf8Decoder decoder;
  Check(decoder.Decode(Cp437ToUtf8Terminal(in)) == in && !decoder.pending());
  return 0;
}

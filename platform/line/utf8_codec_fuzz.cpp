// Fuzz target: the UTF-8 decoder on any bytes from a terminal, cut at a few
// points the input chooses (alone and all together), and the door's code
// page 437 through the codec and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line/fuzz_cuts.h"
#include "platform/line/utf8_codec.h"

namespace {

using dalwick::platform::Utf8Decoder;

std::string InPieces(const std::vector<std::string_view>& pieces) {
  Utf8Decoder decoder;
  std::string out;
  for (std::string_view piece : pieces) out += decoder.Decode(piece);
  return out;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using dalwick::platform::Cp437ToUtf8Terminal;
  using dalwick::platform::FuzzCuts;
  using dalwick::platform::FuzzPieces;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::string whole = Utf8Decoder{}.Decode(in);
  Check(whole.size() <= in.size());
  const std::vector<std::size_t> cuts = FuzzCuts(in);
  for (std::size_t cut : cuts) Check(InPieces(FuzzPieces(in, {cut})) == whole);
  Check(InPieces(FuzzPieces(in, cuts)) == whole);
  Utf8Decoder decoder;
  Check(decoder.Decode(Cp437ToUtf8Terminal(in)) == in && !decoder.pending());
  return 0;
}

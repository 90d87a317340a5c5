// Fuzz target: the telnet filter on any bytes from a client, cut at a few
// points the input chooses (all together, and the first alone), and the
// door's bytes through the filter and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line/fuzz_cuts.h"
#include "platform/line/telnet_filter.h"

namespace {

using dalwick::platform::FuzzCuts;
using dalwick::platform::FuzzPieces;
using dalwick::platform::TelnetFilter;
using dalwick::platform::TelnetReceived;

TelnetReceived InPieces(const std::vector<std::string_view>& pieces,
                        TelnetFilter::Newlines newlines) {
  TelnetFilter filter;
  filter.Offers();
  filter.SetNewlines(newlines);
  TelnetReceived got;
  for (std::string_view piece : pieces) {
    TelnetReceived part = filter.Receive(piece);
    got.data += part.data;
    got.replies += part.replies;
  }
  return got;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::vector<std::size_t> cuts = FuzzCuts(in);
  for (auto newlines : {TelnetFilter::Newlines::kOneKey, TelnetFilter::Newlines::kAsSent}) {
    const TelnetReceived whole = InPieces({in}, newlines);
    Check(whole.data.size() <= in.size());
    // Every reply is one three-byte command.
    Check(whole.replies.size() % 3 == 0);
    if (!cuts.empty()) {
      const TelnetReceived split = InPieces(FuzzPieces(in, {cuts.front()}), newlines);
      Check(split.data == whole.data && split.replies == whole.replies);
    }
    const TelnetReceived pieces = InPieces(FuzzPieces(in, cuts), newlines);
    Check(pieces.data == whole.data && pieces.replies == whole.replies);
  }
  // The door's bytes reach a client's filter unchanged once binary is agreed.
  TelnetFilter door;
  TelnetFilter client;
  client.Receive(door.Offers());
  door.Receive(client.Receive(door.Offers()).replies);
  door.Receive(std::string("\xFF\xFD\x00\xFF\xFB\x00", 6));
  client.SetNewlines(TelnetFilter::Newlines::kAsSent);
  Check(client.Receive(door.Send(in)).data == in);
  return 0;
}

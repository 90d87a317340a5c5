// Fuzz target: the telnet filter on any bytes from a client, cut at every
// point, and the door's bytes through the filter and back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/line/telnet_filter.h"

namespace {

using dalwick::platform::TelnetFilter;
using dalwick::platform::TelnetReceived;

TelnetReceived InTwo(std::string_view in, std::size_t cut, TelnetFilter::Newlines newlines) {
  TelnetFilter filter;
  filter.Offers();
  filter.SetNewlines(newlines);
  TelnetReceived got = filter.Receive(in.substr(0, cut));
  TelnetReceived rest = filter.Receive(in.substr(cut));
  got.data += rest.data;
  got.replies += rest.replies;
  return got;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  for (auto newlines : {TelnetFilter::Newlines::kOneKey, TelnetFilter::Newlines::kAsSent}) {
    const TelnetReceived whole = InTwo(in, 0, newlines);
    Check(whole.data.size() <= in.size());
    // Every reply is one three-byte command.
    Check(whole.replies.size() % 3 == 0);
    const std::size_t cuts = in.size() < 512 ? in.size() : 512;
    for (std::size_t cut = 1; cut <= cuts; ++cut) {
      const TelnetReceived split = InTwo(in, cut, newlines);
      Check(split.data == whole.data && split.replies == whole.replies);
    }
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

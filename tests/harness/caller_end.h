// The caller's end of the door's line as the caller's terminal program sees
// it: plain bytes, or through a telnet client's filter on a telnet line.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/line/telnet_filter.h"

namespace dalwick::harness {

/// The caller's side of a line. With a telnet filter, what the door sends
/// has its telnet commands taken out and its negotiation answered, as a
/// telnet client does, and what the caller types goes out through the
/// filter (0xFF doubled).
class CallerEnd {
 public:
  CallerEnd(int fd, platform::TelnetFilter* telnet) : fd_(fd), telnet_(telnet) {}
  int fd() const { return fd_; }
  platform::TelnetFilter* telnet() const { return telnet_; }

  /// Sends the caller's keys, or fails.
  void Type(std::string_view keys);

  /// Reads until `text` has come in what the door sent since the call
  /// (true) or `limit` passes (false).
  bool Expect(std::string_view text, std::chrono::milliseconds limit);

  /// Reads what arrives for `length`, answering negotiation; returns the byte count.
  std::size_t Drain(std::chrono::milliseconds length);

 private:
  // One read of what waits, appended to `data`; false once the line is closed.
  bool ReadSome(std::string& data);

  int fd_;
  platform::TelnetFilter* telnet_;
};

/// The two ends of a telnet connection talk until neither has more to say,
/// from the door's opening offers: the state the door and a client reach.
/// Fails unless both send binary then.
void Negotiate(platform::TelnetFilter& door, platform::TelnetFilter& caller);

}  // namespace dalwick::harness

// The relay between the caller's line and the sender: what one side writes,
// the other reads, through a filter that may change the bytes (a telnet
// filter, for one). Every byte of the caller that reaches the sender passes
// here, and so does every byte of the sender when it writes through the relay.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace dalwick::driver {

/// Turns bytes read from one side into the bytes written to the other; the
/// plain relay copies them as they are.
using Filter = std::function<void(std::string_view in, std::string& out)>;

/// One direction of the relay: from one descriptor to another.
class Pump {
 public:
  Pump(int from, int to, Filter filter = {});
  /// Which side ended the pump, if one has.
  enum class End { kNone, kFrom, kTo };
  End ended() const { return ended_; }
  /// Reads what waits on `from` and writes it, filtered, to `to`. Returns the
  /// bytes read (before the filter); none when `from` has ended or `to` is
  /// gone, after which the pump stays ended.
  std::string_view Move();

 private:
  int from_;
  int to_;
  Filter filter_;
  End ended_ = End::kNone;
  std::string in_;
  std::string out_;
};

}  // namespace dalwick::driver

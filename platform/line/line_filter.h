// What the caller's bytes go through between the door and the line: a chain
// of filters (telnet, a UTF-8 terminal's translation), each bytes in, bytes
// out, with no I/O of its own. The line runs the chain for the door's own
// output and input, and the transfer relay runs the same chain for a driver.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dalwick::platform {

/// What a filter made of bytes from the caller.
struct LineReceived {
  std::string data;     // what the caller meant, for the next filter or the door
  std::string replies;  // answers for the caller, to be sent as they are
};

/// One filter on the caller's line.
class LineFilter {
 public:
  virtual ~LineFilter() = default;
  /// The door's bytes on their way to the caller.
  virtual std::string Send(std::string_view bytes) = 0;
  /// The caller's bytes on their way to the door; `now` is the line's
  /// monotonic clock, for what must be given up after a time.
  virtual LineReceived Receive(std::string_view bytes, std::chrono::milliseconds now) = 0;
  /// A protocol driver runs on the line (true) or the door has it again:
  /// a transfer is binary, and a filter that translates text lets it pass.
  virtual void SetTransfer(bool on) { (void)on; }
  /// False for a filter that lets a transfer pass untouched.
  virtual bool ChangesTransfers() const { return true; }
};

/// The filters of one line in order from the line outwards: the first gets
/// the caller's bytes first and sends the door's bytes last. The chain is a
/// filter itself, so the line and the transfer relay run either alike.
class LineFilters : public LineFilter {
 public:
  /// Puts `filter` next to the line (telnet: it speaks the line's protocol).
  void AddNextToLine(std::unique_ptr<LineFilter> filter);
  /// Puts `filter` next to the door (a terminal's translation).
  void AddNextToDoor(std::unique_ptr<LineFilter> filter);
  /// Takes `filter` out of the chain.
  void Remove(const LineFilter* filter);
  void Clear() { filters_.clear(); }
  bool empty() const { return filters_.empty(); }

  /// The door's bytes as the line must send them.
  std::string Send(std::string_view bytes) override;
  /// The caller's bytes as the door reads them. A filter's replies go out
  /// through the filters between it and the line, so `replies` is ready for
  /// the line as it stands.
  LineReceived Receive(std::string_view bytes, std::chrono::milliseconds now) override;
  void SetTransfer(bool on) override;
  /// True when a transfer must be relayed through the chain.
  bool ChangesTransfers() const override;

  /// The first filter of type T in the chain, or null.
  template <typename T>
  T* Find() const {
    for (const auto& filter : filters_) {
      if (auto* found = dynamic_cast<T*>(filter.get())) return found;
    }
    return nullptr;
  }

 private:
  std::vector<std::unique_ptr<LineFilter>> filters_;
};

}  // namespace dalwick::platform

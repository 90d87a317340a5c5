// The caller's line as the visit chose it: a raw line (a serial device,
// inherited handles, a TCP connection, or none) under the line's filters.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/line/line.h"
#include "platform/line/line_filter.h"
#include "platform/line/raw_line.h"
#include "platform/line/tcp_no_delay.h"
#include "platform/line/telnet_filter.h"
#include "platform/line/transfer_relay.h"

namespace dalwick::platform {

/// The door's line to the caller. Open makes the raw line the choice names
/// (opening the same choice again keeps it: the device or handle stays open
/// meanwhile). The line owns what its bytes go through: the door's output is
/// gathered until the door reads or waits (or a buffer fills), so a screen
/// leaves in one or a few writes; then the filters, in order (telnet on a
/// telnet line, the translation of a UTF-8 terminal).
class PortLine : public Line {
 public:
  /// How much output is gathered before it is sent without waiting for a read.
  static constexpr std::size_t kGatherLimit = 16 * 1024;
  /// How long a TCP peer has to show it speaks telnet (DALWICK_TELNET=auto).
  static constexpr std::chrono::milliseconds kTelnetSniff{250};

  PortLine();
  ~PortLine() override;

  std::string Open(const LineChoice& choice, const LineModes& modes) override;
  void Close() override;
  void SendString(std::string_view bytes) override;
  /// Sends what is gathered, then tells whoever follows the line's flushes.
  void Flush() override;
  bool CharAvailable() override;
  int ReadChar() override;
  void FlushInput() override;
  bool CarrierLost() override;
  int WaitHandle() const override;
  /// On a line whose filters change a transfer (telnet), or that holds bytes
  /// it has read and not passed on, the driver gets a socket pair relayed
  /// through the filters in transfer mode, those bytes first; elsewhere the
  /// line's own handles. A TCP line sends each write at once until EndTransfer.
  ChildHandles StartTransfer() override;
  void EndTransfer() override;

  /// What the line's bytes go through, in order from the line: start-up adds
  /// a UTF-8 terminal's translation here.
  LineFilters& filters() { return filters_; }
  /// The telnet filter while the line speaks telnet, else null.
  TelnetFilter* telnet() const { return filters_.Find<TelnetFilter>(); }
  /// Called after every Flush the door asks for (before a delay or another
  /// program), once the caller's bytes are on their way: the attach server's
  /// frames follow the caller's bytes.
  void FollowFlushes(std::function<void()> follower) { follower_ = std::move(follower); }

  /// Lets go of the device or handle now, as the destructor does: a device
  /// gets its modes back (DTR stays up), a handle stays open for the BBS.
  void Release();
  /// What the last Open chose.
  const LineChoice& choice() const { return choice_; }
  /// The descriptors of the line as it is open (-1 when none), for a look at
  /// where else they lead (is standard error the caller's line too?).
  ChildHandles Descriptors() const { return raw_->TransferHandles(); }

 private:
  bool Filtering() const { return !filters_.empty(); }
  void StartTelnet();
  void SendGathered();
  bool Pull();

  LineChoice choice_;
  std::unique_ptr<RawLine> raw_;
  bool open_ = false;
  bool failed_ = false;  // the last Open found the line unusable
  LineFilters filters_;
  std::function<void()> follower_;
  std::unique_ptr<TransferRelay> relay_;  // while a driver runs through the filters
  std::optional<TcpNoDelay> noDelay_;     // while a driver runs on a TCP line
  std::string gathered_;                  // the door's output not yet sent
  std::string keys_;                      // the caller's bytes after the filters, not yet read
  std::size_t keysRead_ = 0;
};

}  // namespace dalwick::platform

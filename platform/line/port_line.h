// The caller's line as the sysop set it up: a serial device, an inherited
// handle, standard input and output, or none.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/environment.h"
#include "platform/line/line.h"
#include "platform/line/line_filter.h"
#include "platform/line/tcp_no_delay.h"
#include "platform/line/telnet_filter.h"
#include "platform/line/transfer_relay.h"

namespace dalwick::platform {

/// Which line a port opens, from DALWICK_LINE: unset, the serial device of
/// the port (/dev/ttyS<n-1>, or DALWICK_COM<n>); "stdio", standard input and
/// output; "fd:N", the open handle N; any other value, that device.
struct LineChoice {
  enum class Kind { kNone, kDevice, kHandle };
  Kind kind = Kind::kNone;
  std::string device;  // kDevice; empty when the port has no device
  int in = -1;         // kHandle
  int out = -1;
  std::string error;  // why a DALWICK_LINE value names no line
  bool operator==(const LineChoice&) const = default;
};

/// DALWICK_TELNET: whether the line speaks telnet.
enum class TelnetSetting {
  kAuto,  // a TCP socket whose peer starts with a telnet command, or one the drop file calls telnet
  kOn,
  kOff,
};

/// The COM number of an OpenPort port number: 1..15 as they are, the four
/// standard UART base addresses as COM1..COM4, 0 for anything else.
int ComNumber(int port);

/// The line one caller's port opens; decided anew at every OpenPort, so that
/// start-up simply opens the port of the drop file. Closing and opening the
/// port again keeps the line (the device or handle stays open meanwhile).
/// The line owns what its bytes go through: the door's output is gathered
/// until the door reads or waits (or a buffer fills), so a screen leaves in
/// one or a few writes; a telnet filter on a telnet line; the translation of
/// a UTF-8 terminal.
class PortLine : public Line {
 public:
  /// How much output is gathered before it is sent without waiting for a read.
  static constexpr std::size_t kGatherLimit = 16 * 1024;
  /// How long a TCP peer has to show it speaks telnet (DALWICK_TELNET=auto).
  static constexpr std::chrono::milliseconds kTelnetSniff{250};

  /// Reads DALWICK_LINE, DALWICK_COM1 .. DALWICK_COM15 and DALWICK_TELNET once.
  explicit PortLine(const Environment& env);
  ~PortLine() override;

  /// The line `port` stands for with these settings.
  LineChoice Choose(int port) const;

  /// Opens the chosen line: FOSSIL answers kFossilSignature when it is open
  /// and usable, 0 when not; the UART mode answers the in/out word, and a
  /// line that failed to open counts as carrier lost.
  int OpenPort(const PortSettings& settings) override;
  void ClosePort() override;
  void SendString(std::string_view bytes) override;
  int CharAvailable() override;
  int ReadChar() override;
  void FlushInput() override;
  int CarrierLost() override;
  int WaitHandle() const override;
  ChildHandles TransferHandles() const override;
  void Flush() override;
  void UseUtf8(bool on) override;
  /// By ChooseDoor32Line; the sysop's DALWICK_LINE wins.
  bool UseDoor32Line(int commType, int handle) override;
  /// On a line whose filters change a transfer (telnet) the driver gets a
  /// socket pair relayed through them, in transfer mode (the caller's keys
  /// and the door's output are not translated for it: a transfer is binary);
  /// elsewhere the line's own handles. A TCP line sends each write at once
  /// until EndTransfer.
  ChildHandles StartTransfer() override;
  void EndTransfer() override;

  /// The telnet filter while the line speaks telnet, else null.
  TelnetFilter* telnet() const { return filters_.Find<TelnetFilter>(); }
  /// What the line's bytes go through, in order from the line.
  LineFilters& filters() { return filters_; }

  /// Lets go of the device or handle now, as the destructor does: a device
  /// gets its modes back (DTR stays up), a handle stays open for the BBS.
  void Release();

  /// Why the last open failed, for the sysop; empty after a good open.
  const std::string& failure() const { return failure_; }
  std::string OpenFailure() const override { return failure_; }
  /// What the last OpenPort chose.
  const LineChoice& choice() const { return choice_; }

 private:
  bool Filtering() const { return !filters_.empty(); }
  void StartTelnet(bool hostSaysTelnet);
  bool Pull();

  std::optional<std::string> lineSetting_;
  std::optional<std::string> dropFileLine_;
  bool dropFileTelnet_ = false;
  TelnetSetting telnetSetting_ = TelnetSetting::kAuto;
  std::array<std::optional<std::string>, 16> comDevices_;  // [1..15]
  LineChoice choice_;
  std::unique_ptr<Line> inner_;
  std::string failure_;
  bool open_ = false;
  LineFilters filters_;
  std::unique_ptr<TransferRelay> relay_;  // while a driver runs through the filters
  std::optional<TcpNoDelay> noDelay_;     // while a driver runs on a TCP line
  std::string gathered_;                  // the door's output not yet sent
  std::string keys_;                      // the caller's bytes after the filters, not yet read
  std::size_t keysRead_ = 0;
};

/// The caller's line for a door run in this environment.
std::unique_ptr<Line> MakeCallerLine(const Environment& env);

}  // namespace dalwick::platform

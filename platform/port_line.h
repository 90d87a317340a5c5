// The caller's line as the sysop set it up: a serial device, an inherited
// handle, standard input and output, or none.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/environment.h"
#include "platform/line.h"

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

/// The COM number of an OpenPort port number: 1..15 as they are, the four
/// standard UART base addresses as COM1..COM4, 0 for anything else.
int ComNumber(int port);

/// The line one caller's port opens; decided anew at every OpenPort, so that
/// start-up simply opens the port of the drop file. Closing and opening the
/// port again keeps the line (the device or handle stays open meanwhile).
class PortLine : public Line {
 public:
  /// Reads DALWICK_LINE and DALWICK_COM1 .. DALWICK_COM15 once.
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

  /// Lets go of the device or handle now, as the destructor does: a device
  /// gets its modes back (DTR stays up), a handle stays open for the BBS.
  void Release();

  /// Why the last open failed, for the sysop; empty after a good open.
  const std::string& failure() const { return failure_; }
  std::string OpenFailure() const override { return failure_; }
  /// What the last OpenPort chose.
  const LineChoice& choice() const { return choice_; }

 private:
  std::optional<std::string> lineSetting_;
  std::array<std::optional<std::string>, 16> comDevices_;  // [1..15]
  LineChoice choice_;
  std::unique_ptr<Line> inner_;
  std::string failure_;
};

/// The caller's line for a door run in this environment.
std::unique_ptr<Line> MakeCallerLine(const Environment& env);

}  // namespace dalwick::platform

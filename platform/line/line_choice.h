// Which line the caller is on: the sysop's settings and the drop file's port
// and comm type decided once, by ChooseLine, for the door and --check alike.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/base/environment.h"

namespace dalwick::platform {

class RawLine;
struct LineChoice;

/// DALWICK_TELNET: whether the line speaks telnet.
enum class TelnetSetting {
  kAuto,  // a TCP socket whose peer starts with a telnet command, or one the drop file calls telnet
  kOn,
  kOff,
};

/// The settings that choose the line, read once from the environment.
struct LineSettings {
  std::string line{};                        // DALWICK_LINE; empty when unset
  std::array<std::string, 16> comDevices{};  // [1..15]: DALWICK_COMn; empty when unset
  TelnetSetting telnet = TelnetSetting::kAuto;
};

/// DALWICK_LINE, DALWICK_COM1 .. DALWICK_COM15 and DALWICK_TELNET.
LineSettings ReadLineSettings(const Environment& env);

/// What the drop file says of the caller's line.
struct DropFileLine {
  int comPort = 0;      // 0: no port to open
  bool door32 = false;  // a DOOR32.SYS: the comm type and handle name the line
  int commType = 0;     // 0 local, 1 serial, 2 telnet
  long long commHandle = -1;
};

/// Opens the raw line a choice names.
using MakeRawLine = std::unique_ptr<RawLine> (*)(const LineChoice& choice);

/// The line of one visit.
struct LineChoice {
  enum class Kind {
    kNone,        // no line: a local visit, or port 0
    kDevice,      // a serial device
    kHandle,      // handles the BBS leaves open
    kConnection,  // a connection the door makes itself
  };
  Kind kind = Kind::kNone;
  std::string device{};  // kDevice
  int in = -1;           // kHandle
  int out = -1;
  std::string address{};  // kConnection, as DALWICK_LINE gives it (HOST:PORT)
  /// The host calls the line telnet (DOOR32.SYS comm type 2), or DALWICK_TELNET=on.
  bool telnet = false;
  /// DALWICK_TELNET=auto: telnet when the line is a TCP socket whose peer opens with a command.
  bool findTelnet = false;
  /// The line in words, with where it came from: "the handle 3 (DALWICK_LINE=fd:3)".
  std::string what{};
  /// Why the settings or the drop file name no usable line; "" when they do.
  std::string problem{};
  /// A handle the host opens for the visit (DOOR32.SYS): --check cannot look at it.
  bool openedForTheVisit = false;
  MakeRawLine make = nullptr;
  bool operator==(const LineChoice& other) const {
    return kind == other.kind && device == other.device && in == other.in && out == other.out &&
           address == other.address;
  }
};

/// The line of a visit with these settings and this drop file: DALWICK_LINE
/// when set ("stdio", "fd:N", "tcp:HOST:PORT", a device), else the line a
/// DOOR32.SYS names, else the serial device of the port (/dev/ttyS<n-1>, or
/// DALWICK_COM<n>). A DOOR32.SYS that names no caller's line is kNone (a
/// local visit); one whose handle cannot carry a caller says which and why.
LineChoice ChooseLine(const LineSettings& settings, const DropFileLine& dropFile);

/// True for a line that is there only when the BBS starts the door: standard
/// input and output, a handle that is not open now or that a DOOR32.SYS
/// names, the server of a TCP connection (the host opens it for the one caller).
bool KnownOnlyAtVisit(const LineChoice& choice);

/// Why the line cannot carry a caller, looked at now without waiting (a
/// device is opened and closed again); "" when it can. The door finds the
/// same when it opens the line.
std::string ProblemNow(const LineChoice& choice);

/// The COM number of an OpenPort port number: 1..15 as they are, the four
/// standard UART base addresses as COM1..COM4, 0 for anything else.
int ComNumber(int port);

}  // namespace dalwick::platform

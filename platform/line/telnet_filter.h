// The telnet protocol on a caller's socket: commands and option negotiation
// taken out of what the client sends, answered where they matter, and the
// door's bytes made safe for the client (0xFF doubled). Bytes in, bytes out:
// the filter does no I/O.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/line/line_filter.h"

namespace dalwick::platform {

/// The telnet bytes the filter speaks.
namespace telnet {
inline constexpr std::uint8_t kIac = 255;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kSe = 240;
inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kEcho = 1;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
}  // namespace telnet

/// What a piece of the client's bytes became: the caller's own bytes with
/// the commands removed, and the answers to negotiation.
using TelnetReceived = LineReceived;

/// One telnet connection's filter. The door offers to echo, to suppress
/// go-ahead and binary transmission both ways, accepts the client's binary
/// and go-ahead suppression, and refuses every other option. Negotiation
/// follows the rule that a request for a state already in force is not
/// answered, so the two ends never loop. A subnegotiation that is not closed
/// within kMostSubnegotiation bytes or kSubnegotiationTime is given up, and
/// what follows is the caller's again.
class TelnetFilter : public LineFilter {
 public:
  /// The most a subnegotiation may hold (the door refuses every option that
  /// has one, so this is only a client's stray IAC SB).
  static constexpr std::size_t kMostSubnegotiation = 1024;
  /// How long a subnegotiation may stay open.
  static constexpr std::chrono::milliseconds kSubnegotiationTime{2000};

  /// How the client's end of line reaches the door.
  enum class Newlines {
    kOneKey,  // CR NUL and CR LF are one CR: Enter is one key
    kAsSent,  // the data as the client meant it (CR NUL is CR only in NVT mode), for transfers
  };

  /// The door's opening offers; once, when the filter is put on the line.
  std::string Offers();

  /// Filters bytes from the client that arrived at `now`; a command or a CR
  /// pair split across reads is put together.
  TelnetReceived Receive(std::string_view bytes, std::chrono::milliseconds now) override;
  /// As above, all at one moment.
  TelnetReceived Receive(std::string_view bytes) { return Receive(bytes, {}); }

  /// The door's bytes as they go to the client: 0xFF doubled, and while the
  /// door may not send binary, a CR not followed by LF sent as CR NUL.
  std::string Send(std::string_view bytes) override;

  /// A transfer takes the client's data as sent; the door's fields take Enter as one key.
  void SetTransfer(bool on) override { newlines_ = on ? Newlines::kAsSent : Newlines::kOneKey; }
  void SetNewlines(Newlines newlines) { newlines_ = newlines; }
  Newlines newlines() const { return newlines_; }

  /// True once the client has sent any telnet command.
  bool sawCommand() const { return sawCommand_; }
  /// The door sends binary (the client agreed to DO BINARY).
  bool sendsBinary() const { return options_[telnet::kBinary].us == State::kYes; }
  /// The client sends binary (it agreed to WILL BINARY).
  bool receivesBinary() const { return options_[telnet::kBinary].him == State::kYes; }

 private:
  // The state of an option on one side of the connection.
  enum class State : std::uint8_t { kNo, kYes, kWantNo, kWantYes };
  struct Option {
    State us = State::kNo;
    State him = State::kNo;
  };
  enum class Parse : std::uint8_t { kData, kCr, kIac, kVerb, kSub, kSubIac };

  void Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);
  void DataByte(std::uint8_t byte, std::string& data);
  void Take(std::uint8_t byte, std::chrono::milliseconds now, TelnetReceived& out);

  std::array<Option, 256> options_{};
  Parse parse_ = Parse::kData;
  std::uint8_t verb_ = 0;
  std::size_t subBytes_ = 0;              // in the open subnegotiation
  std::chrono::milliseconds subStart_{};  // when it opened
  Newlines newlines_ = Newlines::kOneKey;
  bool sawCommand_ = false;
};

}  // namespace dalwick::platform

// The telnet protocol on a caller's socket.
#include "platform/line/telnet_filter.h"

namespace dalwick::platform {
namespace {

using namespace telnet;

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';

bool WeOffer(std::uint8_t option) {
  return option == kBinary || option == kEcho || option == kSuppressGoAhead;
}

bool WeAccept(std::uint8_t option) {
  // The client's echo is refused: the door echoes, and two echoes would loop.
  return option == kBinary || option == kSuppressGoAhead;
}

void Command(std::string& out, std::uint8_t verb, std::uint8_t option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

}  // namespace

std::string TelnetFilter::Offers() {
  std::string out;
  for (std::uint8_t option : {kEcho, kSuppressGoAhead, kBinary}) {
    options_[option].us = State::kWantYes;
    Command(out, kWill, option);
  }
  for (std::uint8_t option : {kSuppressGoAhead, kBinary}) {
    options_[option].him = State::kWantYes;
    Command(out, kDo, option);
  }
  return out;
}

void TelnetFilter::Negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
  Option& state = options_[option];
  switch (verb) {
    case kWill:
      if (state.him == State::kNo) {
        const bool accept = WeAccept(option);
        state.him = accept ? State::kYes : State::kNo;
        Command(replies, accept ? kDo : kDont, option);
      } else if (state.him == State::kWantYes) {
        state.him = State::kYes;
      } else if (state.him == State::kWantNo) {
        state.him = State::kNo;
      }
      break;
    case kWont:
      if (state.him == State::kYes) Command(replies, kDont, option);
      state.him = State::kNo;
      break;
    case kDo:
      if (state.us == State::kNo) {
        const bool accept = WeOffer(option);
        state.us = accept ? State::kYes : State::kNo;
        Command(replies, accept ? kWill : kWont, option);
      } else if (state.us == State::kWantYes) {
        state.us = State::kYes;
      } else if (state.us == State::kWantNo) {
        state.us = State::kNo;
      }
      break;
    case kDont:
      if (state.us == State::kYes) Command(replies, kWont, option);
      state.us = State::kNo;
      break;
  }
}

void TelnetFilter::DataByte(std::uint8_t byte, std::string& data) {
  const char c = static_cast<char>(byte);
  const bool rawData = newlines_ == Newlines::kAsSent && receivesBinary();
  if (parse_ == Parse::kCr) {
    parse_ = Parse::kData;
    // The second half of the client's end of line.
    if (c == kNul && !rawData) return;
    if (c == kLf && newlines_ == Newlines::kOneKey) return;
  }
  data += c;
  if (c == kCr && !rawData) parse_ = Parse::kCr;
}

TelnetReceived TelnetFilter::Receive(std::string_view bytes, std::chrono::milliseconds now) {
  TelnetReceived out;
  out.data.reserve(bytes.size());
  const bool inSub = parse_ == Parse::kSub || parse_ == Parse::kSubIac;
  // A client that opened a subnegotiation and never closed it is given its
  // keys back.
  if (inSub && now - subStart_ >= kSubnegotiationTime) parse_ = Parse::kData;
  for (std::size_t i = 0; i < bytes.size();) {
    // Runs of plain data are copied whole: most of what a client sends, and
    // all but a few bytes of a file in transfer.
    if (parse_ == Parse::kData) {
      std::size_t stop = i;
      while (stop < bytes.size() && static_cast<std::uint8_t>(bytes[stop]) != kIac &&
             bytes[stop] != kCr) {
        ++stop;
      }
      out.data.append(bytes.data() + i, stop - i);
      i = stop;
      if (i == bytes.size()) break;
    }
    Take(static_cast<std::uint8_t>(bytes[i++]), now, out);
  }
  return out;
}

void TelnetFilter::Take(std::uint8_t byte, std::chrono::milliseconds now, TelnetReceived& out) {
  switch (parse_) {
    case Parse::kData:
    case Parse::kCr:
      if (byte == kIac) {
        // A command between CR and its NUL or LF ends the pair.
        parse_ = Parse::kIac;
      } else {
        DataByte(byte, out.data);
      }
      break;
    case Parse::kIac:
      sawCommand_ = true;
      if (byte == kIac) {
        parse_ = Parse::kData;
        DataByte(byte, out.data);
      } else if (byte >= kWill && byte <= kDont) {
        verb_ = byte;
        parse_ = Parse::kVerb;
      } else if (byte == kSb) {
        parse_ = Parse::kSub;
        subBytes_ = 0;
        subStart_ = now;
      } else {
        // NOP, data mark, break, interrupt, are-you-there, erase, go-ahead:
        // nothing for the door.
        parse_ = Parse::kData;
      }
      break;
    case Parse::kVerb:
      Negotiate(verb_, byte, out.replies);
      parse_ = Parse::kData;
      break;
    case Parse::kSub:
      // Subnegotiation of an option the door refused: skipped to its IAC SE,
      // or given up once it holds more than any client would send, and the
      // byte taken as if it had never begun.
      if (++subBytes_ > kMostSubnegotiation) {
        parse_ = Parse::kData;
        Take(byte, now, out);
      } else if (byte == kIac) {
        parse_ = Parse::kSubIac;
      }
      break;
    case Parse::kSubIac:
      parse_ = byte == kSe ? Parse::kData : Parse::kSub;
      break;
  }
}

std::string TelnetFilter::Send(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 64 + 8);
  const bool binary = sendsBinary();
  // Runs without a byte to change are copied whole: most of a screen, and of
  // a file in transfer, is such a run.
  std::size_t start = 0;
  for (;;) {
    std::size_t stop = start;
    while (stop < bytes.size()) {
      const char c = bytes[stop];
      if (static_cast<std::uint8_t>(c) == kIac || (c == kCr && !binary)) break;
      ++stop;
    }
    out.append(bytes.data() + start, stop - start);
    if (stop == bytes.size()) break;
    const char c = bytes[stop];
    out += c;
    if (c != kCr) {
      out += c;
    } else if (stop + 1 == bytes.size() || bytes[stop + 1] != kLf) {
      out += kNul;
    }
    start = stop + 1;
  }
  return out;
}

}  // namespace dalwick::platform

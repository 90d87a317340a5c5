// The telnet filter: what the door gets of the client's bytes, what it
// answers, and what the client gets of the door's bytes.
#include "platform/line/telnet_filter.h"

#include <gtest/gtest.h>

namespace dalwick::platform {
namespace {

using namespace std::literals;
using namespace telnet;

// The braces build the string from a list of chars, so an option of 0 (kBinary) stays a real third
// byte rather than ending the text.
std::string Cmd(std::uint8_t verb, std::uint8_t option) {
  return {static_cast<char>(kIac), static_cast<char>(verb), static_cast<char>(option)};
}

// The client's bytes given to a fresh filter (after its offers) all at once.
TelnetReceived ReceiveWhole(std::string_view bytes) {
  TelnetFilter filter;
  // The offers are dropped, but the call matters: it leaves the offered options in kWantYes, so a
  // client's DO or WILL for them counts as agreement and draws no reply.
  filter.Offers();
  return filter.Receive(bytes);
}

TEST(TelnetFilter, OffersEchoGoAheadSuppressionAndBinary) {
  TelnetFilter filter;
  // The order counts: Offers() runs its WILL loop before its DO loop, and there is no DO ECHO,
  // since the client is not to echo.
  EXPECT_EQ(filter.Offers(), Cmd(kWill, kEcho) + Cmd(kWill, kSuppressGoAhead) +
                                 Cmd(kWill, kBinary) + Cmd(kDo, kSuppressGoAhead) +
                                 Cmd(kDo, kBinary));
}

TEST(TelnetFilter, TakesCommandsOutOfTheDataAndAnswersOnlyWhatIsNew) {
  struct Case {
    const char* name;
    std::string in;
    std::string data;
    std::string replies;
  };
  const std::string iac(1, static_cast<char>(kIac));
  // "\xFF" and "b" are separate literals because a hex escape takes in every hex digit that
  // follows it. In the Enter case a CR is passed on at once and only its NUL or LF is dropped, so
  // the last CR needs no byte after it.
  const Case cases[] = {
      {"plain keys", "abc", "abc", ""},
      {"doubled 0xFF is one data byte", "a" + iac + iac + "b",
       "a\xFF"
       "b",
       ""},
      {"agreement to our offers needs no answer",
       Cmd(kDo, kEcho) + Cmd(kDo, kSuppressGoAhead) + Cmd(kDo, kBinary) + Cmd(kWill, kBinary) +
           Cmd(kWill, kSuppressGoAhead) + "x",
       "x", ""},
      {"terminal type and window size refused", Cmd(kWill, 24) + "k" + Cmd(kWill, 31), "k",
       Cmd(kDont, 24) + Cmd(kDont, 31)},
      {"the client's echo refused", Cmd(kWill, kEcho), "", Cmd(kDont, kEcho)},
      {"an option we do not do", Cmd(kDo, 34), "", Cmd(kWont, 34)},
      {"a refusal of what is off is not answered", Cmd(kWont, 24) + Cmd(kDont, 34), "", ""},
      {"a refusal of our echo is acknowledged once", Cmd(kDont, kEcho) + Cmd(kDont, kEcho), "", ""},
      {"subnegotiation skipped, IAC IAC inside it too",
       "a" + iac + "\xFA\x18\x00xterm" + iac + iac + "z" + iac + "\xF0" + "b", "ab", ""},
      {"NOP, are-you-there, go-ahead",
       "1" + iac +
           "\xF1"
           "2" +
           iac +
           "\xF6"
           "3" +
           iac + "\xF9",
       "123", ""},
      {"CR NUL and CR LF are one Enter", "a\r\0b\r\nc\r"s, "a\rb\rc\r", ""},
      {"LF alone stays", "a\nb", "a\nb", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TelnetReceived got = ReceiveWhole(c.in);
    EXPECT_EQ(got.data, c.data);
    EXPECT_EQ(got.replies, c.replies);
  }
}

TEST(TelnetFilter, AnOptionTurnedOffAndOnAgainIsAnsweredEachTimeButNeverTwice) {
  TelnetFilter filter;
  filter.Offers();
  // Moves echo from kWantYes to kYes. Without it the DONT below would meet an offer still open,
  // which is closed with no reply.
  filter.Receive(Cmd(kDo, kEcho));
  // Off by the client, then asked for again: one answer each, no loop.
  EXPECT_EQ(filter.Receive(Cmd(kDont, kEcho)).replies, Cmd(kWont, kEcho));
  // The refusal left echo at kNo, so this DO is a new request and goes straight to kYes; the
  // repeat finds kYes and changes nothing.
  EXPECT_EQ(filter.Receive(Cmd(kDo, kEcho)).replies, Cmd(kWill, kEcho));
  EXPECT_EQ(filter.Receive(Cmd(kDo, kEcho)).replies, "");
  // A client that declines binary leaves the door in NVT mode.
  filter.Receive(Cmd(kDont, kBinary) + Cmd(kWont, kBinary));
  EXPECT_FALSE(filter.sendsBinary());
  EXPECT_FALSE(filter.receivesBinary());
}

TEST(TelnetFilter, EverySplitOfTheInputGivesTheSameResult) {
  const std::string iac(1, static_cast<char>(kIac));
  const std::string in = "ab\r\0" + Cmd(kWill, 24) + iac + iac + "\r\n" + iac + "\xFA\x18\x01" +
                         iac + "\xF0" + Cmd(kDo, kBinary) + "z\r" + Cmd(kDo, 34) + "\0q"s;
  const TelnetReceived whole = ReceiveWhole(in);
  // DO 34 stands between the last CR and its NUL and ends the pair, so that NUL is data, while the
  // LF right after the earlier CR is dropped.
  EXPECT_EQ(whole.data, "ab\r\xFF\rz\r\0q"s);
  for (std::size_t cut = 0; cut <= in.size(); ++cut) {
    // cut2 starts at cut, so pieces may be empty, and a three-byte command is also tried with each
    // byte in a read of its own.
    for (std::size_t cut2 = cut; cut2 <= in.size(); ++cut2) {
      TelnetFilter filter;
      filter.Offers();
      TelnetReceived got;
      for (auto piece : {in.substr(0, cut), in.substr(cut, cut2 - cut), in.substr(cut2)}) {
        TelnetReceived part = filter.Receive(piece);
        got.data += part.data;
        got.replies += part.replies;
      }
      ASSERT_EQ(got.data, whole.data) << cut << "," << cut2;
      ASSERT_EQ(got.replies, whole.replies) << cut << "," << cut2;
    }
  }
}

TEST(TelnetFilter, ASubnegotiationNeverClosedIsGivenUpAndTheKeysAfterItCountAgain) {
  using std::chrono::milliseconds;
  const std::string sb = std::string(1, static_cast<char>(kIac)) + "\xFA";
  const std::string se = std::string(1, static_cast<char>(kIac)) + "\xF0";
  const milliseconds bound = TelnetFilter::kSubnegotiationTime;
  struct Piece {
    std::string bytes;
    // Handed to Receive() as its clock, so the time limit is tested without waiting.
    milliseconds at;
  };
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::string data;
  };
  // The time bound is inclusive: a read at 1999 ms is still inside, one at 2000 ms is not. For
  // size, 1024 bytes fit and the 1025th ends the skipping and is parsed afresh. After exactly
  // 1024, the IAC is that byte, and IAC SE then drops out as a command with no meaning for the
  // door.
  const Case cases[] = {
      {"IAC SB and three bytes, then a key within the bound: still inside",
       {{sb + "\x18\x01x", 0ms}, {"Y", bound - 1ms}},
       ""},
      {"IAC SB and three bytes, then a key once the bound has passed",
       {{sb + "\x18\x01x", 0ms}, {"Y\r", bound}},
       "Y\r"},
      {"closed in time: skipped, the key after it kept",
       {{sb + "\x18\x01xterm", 0ms}, {se + "Y", bound - 1ms}},
       "Y"},
      {"the bound runs from the IAC SB, not from the last byte",
       {{sb + "\x18", 0ms}, {"a", bound - 1ms}, {"Y", bound + 1ms}},
       "Y"},
      {"more than the most a subnegotiation holds: the rest is keys",
       {{sb + std::string(TelnetFilter::kMostSubnegotiation, 'z') + "Yes", 0ms}},
       "Yes"},
      {"exactly the most, then IAC SE: all skipped",
       {{sb + std::string(TelnetFilter::kMostSubnegotiation, 'z') + se + "k", 0ms}},
       "k"},
      {"given up: a doubled 0xFF after it is one data byte again",
       {{sb + std::string(TelnetFilter::kMostSubnegotiation, 'z') + "\xFF\xFFk", 0ms}},
       "\xFFk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TelnetFilter filter;
    filter.Offers();
    std::string data;
    for (const Piece& piece : c.pieces) data += filter.Receive(piece.bytes, piece.at).data;
    EXPECT_EQ(data, c.data);
  }
}

TEST(TelnetFilter, TransferDataKeepsEveryByteInBinaryMode) {
  TelnetFilter filter;
  filter.Offers();
  filter.Receive(Cmd(kDo, kBinary) + Cmd(kWill, kBinary));
  ASSERT_TRUE(filter.sendsBinary() && filter.receivesBinary());
  // Binary alone is not enough: under kOneKey the NUL or LF after a CR would still be dropped.
  filter.SetNewlines(TelnetFilter::Newlines::kAsSent);
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  // Adds the pairs that newline handling could alter, and two 0xFF in a row to be doubled
  // separately.
  all += "\r\0\r\n\r\r\xFF\xFF"s;
  // What the door sends arrives whole through a second filter on the client's side.
  const std::string wire = filter.Send(all);
  // Three 0xFF bytes, one from the loop and two appended, each gain a byte: 264 become 267. Binary
  // is agreed, so no CR gains a NUL.
  EXPECT_EQ(wire.size(), all.size() + 3);
  TelnetFilter client;
  // This filter made no offers, so both requests meet kNo and are accepted; the replies are not
  // needed here.
  client.Receive(Cmd(kWill, kBinary) + Cmd(kDo, kBinary));
  client.SetNewlines(TelnetFilter::Newlines::kAsSent);
  EXPECT_EQ(client.Receive(wire).data, all);
  EXPECT_EQ(filter.Receive(client.Send(all)).data, all);
}

TEST(TelnetFilter, SendsCrAsCrNulUntilBinaryIsAgreed) {
  TelnetFilter filter;
  filter.Offers();
  // The CR before LF is left alone, and the one before "c" gains a NUL. So does the last one, as
  // Send() looks no further than the bytes it was given.
  EXPECT_EQ(filter.Send("a\r\nb\rc\xFF\r"), "a\r\nb\r\0c\xFF\xFF\r\0"s);
  // DO BINARY settles only the door's sending side, which is all that Send() consults.
  filter.Receive(Cmd(kDo, kBinary));
  EXPECT_EQ(filter.Send("a\r\nb\rc\xFF\r"), "a\r\nb\rc\xFF\xFF\r");
  EXPECT_TRUE(filter.sawCommand());
}

}  // namespace
}  // namespace dalwick::platform

// What the caller's line does to its bytes: output gathered into few writes,
// telnet on a telnet socket, a UTF-8 terminal translated.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include "platform/line/port_line.h"
#include "platform/line/telnet_filter.h"
#include "platform/line/utf8_codec.h"
#include "tests/support/pty_pair.h"

namespace dalwick::platform {
namespace {

using namespace std::literals;
using testing::ReadLine;
using testing::ReadQuiet;
using testing::ReadUntil;
using testing::WriteAll;

// Turns a map of variables into a line choice through the real settings parser, with the port
// fixed at 1, so the variables alone decide what a test opens.
LineChoice Choice(std::map<std::string, std::string, std::less<>> vars) {
  return ChooseLine(ReadLineSettings(MapEnvironment(std::move(vars))), {.comPort = 1});
}

// Names a descriptor the test already holds, 7 becoming "fd:7". The test keeps its own pair alive
// for as long as the line uses the number.
LineChoice HandleChoice(int fd) {
  return Choice({{"DALWICK_LINE", "fd:" + std::to_string(fd)}});
}

// Built from a list of chars and not from a C string, so an option byte of 0 stays in the command
// instead of ending it.
std::string Cmd(std::uint8_t verb, std::uint8_t option) {
  return {static_cast<char>(telnet::kIac), static_cast<char>(verb), static_cast<char>(option)};
}

TEST(CallerLineOutput, IsGatheredUntilTheDoorReadsOrWaits) {
  // Packets keep their bounds, so every write the door makes is one recv here.
  std::array<int, 2> fds{};
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds.data()), 0);
  testing::UniqueFd door(fds[0]), caller(fds[1]);
  PortLine line;
  ASSERT_EQ(line.Open(HandleChoice(door.get()), {}), "");
  // The row runs from 1 to 23 and starts again, so i = 23 gives row 1. Each piece is 11 bytes with
  // a one-digit row and 12 with a two-digit one.
  for (int i = 0; i < 40; ++i) line.SendString("\x1B[" + std::to_string(i % 23 + 1) + ";1Hpiece");
  const std::string before = ReadQuiet(caller.get(), 50ms);
  EXPECT_EQ(before, "") << "nothing leaves before the door waits";
  // Looking for input counts as waiting: this call finds no key, but it sends what has been
  // gathered so far.
  EXPECT_FALSE(line.CharAvailable());
  std::array<char, 65536> packet{};
  const ssize_t first = recv(caller.get(), packet.data(), packet.size(), MSG_DONTWAIT);
  // The 40 pieces come to 18 * 11 + 22 * 12 = 462 bytes, so a first packet above 400 cannot be
  // just a few of them.
  EXPECT_GT(first, 400);
  // With no second packet queued the call fails at once instead of blocking, which shows that
  // everything left in a single write.
  EXPECT_LT(recv(caller.get(), packet.data(), packet.size(), MSG_DONTWAIT), 0) << "one write";
  // A full buffer goes without waiting for a read.
  line.SendString(std::string(PortLine::kGatherLimit, 'x'));
  // The send alone must have put out exactly the limit, since neither a read nor a Flush came
  // between.
  EXPECT_EQ(recv(caller.get(), packet.data(), packet.size(), MSG_DONTWAIT),
            static_cast<ssize_t>(PortLine::kGatherLimit));
  // Flush, closing the port and a read all send what waits; a closed port drops.
  line.SendString("a");
  line.Flush();
  line.SendString("b");
  line.Close();
  line.SendString("dropped");
  // The same handle is opened again, so a "dropped" that was kept rather than thrown away would
  // show up before the "c".
  line.Open(HandleChoice(door.get()), {});
  line.SendString("c");
  line.CarrierLost();
  // One letter for each way out: "a" by Flush, "b" by Close, "c" by the carrier check.
  EXPECT_EQ(ReadQuiet(caller.get(), 50ms), "abc");
}

TEST(CallerLineTelnet, IsOnForATcpPeerThatStartsWithTelnetAndOffOtherwise) {
  struct Case {
    const char* name;
    // Null leaves DALWICK_TELNET out of the variables altogether, which is the automatic choice;
    // "off" and "on" overrule what the peer does.
    const char* setting;
    bool tcp;
    bool peerStartsWithTelnet;
    bool telnet;
  };
  const Case cases[] = {
      {"auto, telnet client", nullptr, true, true, true},
      {"auto, raw TCP client", nullptr, true, false, false},
      {"auto, Unix socket", nullptr, false, true, false},
      {"off", "off", true, true, false},
      {"on", "on", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FdPair pair = c.tcp ? testing::OpenTcpPair() : testing::OpenSocketPair();
    std::map<std::string, std::string, std::less<>> vars{
        {"DALWICK_LINE", "fd:" + std::to_string(pair.first.get())}};
    if (c.setting) vars["DALWICK_TELNET"] = c.setting;
    // Written before Open, because the choice is checked right after Open and nothing is read in
    // between; the client's first bytes have to be waiting by then.
    if (c.peerStartsWithTelnet) WriteAll(pair.second.get(), Cmd(telnet::kDo, telnet::kEcho));
    PortLine line;
    ASSERT_EQ(line.Open(Choice(vars), {}), "");
    EXPECT_EQ(line.telnet() != nullptr, c.telnet);
  }
}

// A Unix socket gets no telnet by itself, so the filter found here can only come from the drop
// file's line type 2.
TEST(CallerLineTelnet, IsOnForTheSocketADoor32SysCallsTelnet) {
  testing::FdPair pair = testing::OpenSocketPair();
  PortLine line;
  const LineChoice choice =
      ChooseLine({}, {.door32 = true, .commType = 2, .commHandle = pair.first.get()});
  ASSERT_EQ(line.Open(choice, {}), "");
  EXPECT_EQ(line.choice().in, pair.first.get());
  EXPECT_NE(line.telnet(), nullptr);
  // The sysop's DALWICK_LINE wins over the drop file's line.
  testing::FdPair other = testing::OpenSocketPair();
  PortLine named;
  ASSERT_EQ(
      named.Open(ChooseLine(ReadLineSettings(MapEnvironment(
                                {{"DALWICK_LINE", "fd:" + std::to_string(other.first.get())}})),
                            {.door32 = true, .commType = 2, .commHandle = pair.first.get()}),
                 {}),
      "");
  EXPECT_EQ(named.choice().in, other.first.get());
  // The drop file's telnet type goes with its own handle: once the setting names another socket,
  // that socket is judged for itself and stays raw.
  EXPECT_EQ(named.telnet(), nullptr);
}

TEST(CallerLineTelnet, AnswersTheClientAndGivesTheDoorOnlyKeys) {
  testing::FdPair tcp = testing::OpenTcpPair();
  // Two requests wait before the line opens, one that it goes along with (echo) and one for an
  // option it refuses (31).
  WriteAll(tcp.second.get(), Cmd(telnet::kDo, telnet::kEcho) + Cmd(telnet::kWill, 31));
  PortLine line;
  ASSERT_EQ(line.Open(HandleChoice(tcp.first.get()), {}), "");
  ASSERT_NE(line.telnet(), nullptr);
  EXPECT_EQ(line.ReadChar(), 0) << "negotiation is no key";
  const std::string offersAndReplies = ReadQuiet(tcp.second.get(), 100ms);
  // The line's own offers and its replies come in one stream, so each command is searched for
  // rather than compared with the whole.
  EXPECT_NE(offersAndReplies.find(Cmd(telnet::kWill, telnet::kEcho)), std::string::npos);
  EXPECT_NE(offersAndReplies.find(Cmd(telnet::kDont, 31)), std::string::npos);
  // The client agrees to binary, types y, Enter (CR NUL) and 0xFF.
  WriteAll(tcp.second.get(), Cmd(telnet::kDo, telnet::kBinary) +
                                 Cmd(telnet::kWill, telnet::kBinary) + "y\r\0\xFF\xFF"s);
  // Enter arrives as CR NUL and reaches the door as CR alone, and the doubled 0xFF becomes one
  // byte. The s suffix on the literal sent keeps its NUL.
  EXPECT_EQ(ReadLine(line), "y\r\xFF");
  line.SendString("\xFF\r\n");
  line.Flush();
  // On the way out 0xFF is doubled, so that the client does not take it for the start of a
  // command; CR LF passes as it is.
  EXPECT_EQ(ReadUntil(tcp.second.get(), "\n"), "\xFF\xFF\r\n");
  // A negotiation among discarded input is still answered.
  WriteAll(tcp.second.get(), "junk" + Cmd(telnet::kDo, 24));
  // Waits until the junk has reached the line, so that FlushInput has something to discard and the
  // command behind it is part of that.
  ASSERT_TRUE(testing::WaitForChar(line));
  line.FlushInput();
  EXPECT_EQ(ReadUntil(tcp.second.get(), Cmd(telnet::kWont, 24)), Cmd(telnet::kWont, 24));
}

TEST(CallerLineUtf8, TranslatesOutputAndKeysAndPutsSplitKeysTogether) {
  testing::FdPair pair = testing::OpenSocketPair();
  PortLine line;
  ASSERT_EQ(line.Open(HandleChoice(pair.first.get()), {}), "");
  line.filters().AddNextToDoor(std::make_unique<Utf8Terminal>());
  line.SendString("\x1B[1m\xC9\xCD\xBB\r\n");
  line.Flush();
  // The code page bytes C9 CD BB become three box-drawing characters, while the escape sequence
  // and CR LF, being ASCII, stay the same.
  EXPECT_EQ(ReadUntil(pair.second.get(), "\n"), "\x1B[1m\u2554\u2550\u2557\r\n");
  WriteAll(pair.second.get(), "\xC3");
  ASSERT_TRUE(testing::WaitForChar(line, 100ms) == false) << "half a character is no key";
  WriteAll(pair.second.get(),
           "\xA9"
           "a\u20AC");
  // C3 from the first write and A9 from the second make one key, 0x82. The euro sign has no byte
  // in the door's code page and gives no key. The literals are split because the "a" would
  // otherwise be read as part of the hex escape.
  EXPECT_EQ(ReadLine(line),
            "\x82"
            "a");
}

}  // namespace
}  // namespace dalwick::platform

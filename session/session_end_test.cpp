// Session end: the modes, the closing screen, LOCAL, the write-back, the error
// line, the port, and the carrier-loss routine.
#include "session/session_end.h"

#include <gtest/gtest.h>

#include "session/session_test_fixture.h"
#include "session/startup.h"

namespace dalwick::session {
namespace {

class EndSessionTest : public SessionFixture {
 protected:
  // A DOOR.SYS caller on COM1, started as the BBS starts the door.
  void StartRemote() {
    WriteFile("DALWICK.CFG", dir + "/DOOR.SYS\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n");
    WriteDoorSys();
    record.doorName = "Dalwick";
    StartSession(ctx);
    line.received.clear();
  }
};

TEST_F(EndSessionTest, EndingsAndTheClosingScreen) {
  using console::SessionEnding;
  struct Case {
    SessionEnding ending;
    bool closing;
  } cases[] = {{SessionEnding::kFarewellScreen, true},
               {SessionEnding::kQuiet, false},
               {SessionEnding::kCarrierLost, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ending));
    StartRemote();
    const std::string before = ReadFile("DOOR.SYS");
    WriteFile("DOOR.SYS", "not the drop file\r\n");  // so the rewrite shows
    EXPECT_EQ(Ends([&] { EndSession(ctx, c.ending); }), 0);
    EXPECT_EQ(line.received.find("Thank you for using ") != std::string::npos, c.closing);
    EXPECT_EQ(line.received.find("Please wait while ") != std::string::npos, c.closing);
    // The 31 lines as read, and line 32 that the BBS reads after them.
    EXPECT_EQ(ReadFile("DOOR.SYS"), before + "\r\n");
    EXPECT_FALSE(line.open);
  }
}

TEST_F(EndSessionTest, PlainCallerGetsTheClosingLinesIndented) {
  StartRemote();
  record.ansiGraphics = false;
  EXPECT_EQ(Ends([&] { EndSession(ctx, console::SessionEnding::kFarewellScreen); }), 0);
  // "Thank YOU FOR USING Dalwick" measures 27: 26.5 blanks round to 26.
  EXPECT_NE(line.received.find("\r\n" + std::string(26, ' ') + "Thank you for using Dalwick"),
            std::string::npos);
  EXPECT_NE(line.received.find("Please wait while The Dalwick BBS reloads. "), std::string::npos);
}

TEST_F(EndSessionTest, LocalCommandLineWritesNothingBack) {
  ctx.commandLine = "LOCAL";
  StartSession(ctx);
  WriteDoorSys();
  const std::string before = ReadFile("DOOR.SYS");
  EXPECT_EQ(Ends([&] { EndSession(ctx, console::SessionEnding::kFarewellScreen); }), 0);
  EXPECT_TRUE(ScreenShows(screen, "Returning you to DOS"));
  // In the screen's own bright white on black, as the design prints it.
  for (int row = 1; row <= platform::CellScreen::kRows; ++row) {
    const std::size_t col = screen.RowText(row).find("Returning you to DOS");
    if (col == std::string::npos) continue;
    for (std::size_t i = 0; i < 20; ++i) {
      EXPECT_EQ(screen.At(row, static_cast<int>(col + i) + 1).attr, platform::Attribute(15, 0));
    }
  }
  EXPECT_FALSE(ScreenShows(screen, "Thank you"));
  EXPECT_EQ(ReadFile("DOOR.SYS"), before);
  EXPECT_TRUE(line.received.empty());
}

TEST_F(EndSessionTest, CarrierLostShowsOnTheLocalScreenOnly) {
  StartRemote();
  EXPECT_EQ(Ends([&] { OnCarrierLost(ctx); }), 0);
  EXPECT_EQ(screen.RowText(10).substr(19, 40), "Carrier lost ... Loading The Dalwick BBS");
  EXPECT_TRUE(line.received.empty());
  EXPECT_FALSE(line.open);
}

TEST_F(EndSessionTest, ACarrierLostDuringTheClosingScreenDoesNotEndASecondTime) {
  StartRemote();
  int carrierEnds = 0;
  console.hooks.carrierLost = [&] { ++carrierEnds; };
  line.carrierLost = true;
  const std::string before = ReadFile("DOOR.SYS");
  WriteFile("DOOR.SYS", "not the drop file\r\n");  // so the rewrite shows
  EXPECT_EQ(Ends([&] { EndSession(ctx, console::SessionEnding::kFarewellScreen); }), 0);
  EXPECT_EQ(carrierEnds, 0);
  EXPECT_FALSE(ScreenShows(screen, "Carrier lost"));
  EXPECT_NE(line.received.find("Thank you for using "), std::string::npos);
  EXPECT_EQ(ReadFile("DOOR.SYS"), before + "\r\n");
  EXPECT_FALSE(line.open);
}

TEST_F(EndSessionTest, AfterAnEscapedFailureOnlyARunningSessionWritesBack) {
  WriteFile("DALWICK.CFG", dir + "/DOOR.SYS\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n");
  WriteDoorSys();
  const std::string before = ReadFile("DOOR.SYS") + "\r\n";
  WriteFile("DOOR.SYS", before);
  // Not started yet: nothing goes back.
  WriteBackAfterRunTimeError(ctx);
  EXPECT_EQ(ReadFile("DOOR.SYS"), before);

  StartSession(ctx);
  EXPECT_TRUE(line.open);
  WriteFile("DOOR.SYS", "not the drop file\r\n");  // so the rewrite shows
  WriteBackAfterRunTimeError(ctx);
  EXPECT_EQ(ReadFile("DOOR.SYS"), before);
  EXPECT_FALSE(line.open);
  EXPECT_FALSE(ScreenShows(screen, "Thank you"));
  // Once only.
  WriteFile("DOOR.SYS", before);
  WriteBackAfterRunTimeError(ctx);
  EXPECT_EQ(ReadFile("DOOR.SYS"), before);
}

TEST(CentringPad, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(CentringPad(27), 26);  // 26.5
  EXPECT_EQ(CentringPad(25), 28);  // 27.5
  EXPECT_EQ(CentringPad(20), 30);
  EXPECT_EQ(CentringPad(78), 1);
  EXPECT_EQ(CentringPad(79), 0);  // 0.5
}

}  // namespace
}  // namespace dalwick::session

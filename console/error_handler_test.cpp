// The run-time error handler: the banner, the texts, the TOLVANE.ERR line, the trap.
#include "console/error_handler.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/program_exit.h"
#include "tests/support/fakes.h"

namespace dalwick::console {
namespace {

namespace fs = std::filesystem;

// A console at 10:20:30 on 12-21-1993, working in a fresh temporary folder.
struct HandlerFixture : ::testing::Test {
  record::CallerSession session;
  testing::FakeLine line;
  platform::CellScreen screen;
  testing::FakeKeyboard keyboard;
  testing::FakeClock clock{10, 20, 30};
  testing::FakeWaiter waiter{clock};
  // Has to stay declared after the members it is built from, since members are constructed in the
  // order of their declaration.
  Console console{session, line, screen, keyboard, clock, waiter};
  // Taken before the constructor body changes the working folder, so that the destructor has a
  // place to go back to.
  fs::path oldDir = fs::current_path();
  fs::path dir;

  HandlerFixture() {
    char pattern[] = "/tmp/dalwick-handler-XXXXXX";
    dir = mkdtemp(pattern);
    fs::current_path(dir);
    session.screenDisplay = true;
  }
  ~HandlerFixture() override {
    fs::current_path(oldDir);
    // Emptying a folder needs write and search rights on it, so the owner gets them back before
    // the removal.
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }

  // Runs the handler and returns the exit code it ended with.
  // Locations by their numbers, also ones no reader uses (10, 70).
  int Fail(int errNumber, int location) {
    // The handler ends by throwing ProgramExit, which lets a test read the exit code and go on.
    try {
      RuntimeErrorHandler(console, errNumber, static_cast<ErrorLocation>(location));
    } catch (const common::ProgramExit& exit) {
      return exit.exitCode;
    }
    ADD_FAILURE() << "the handler returned";
    return -1;
  }

  std::string Log() {
    // Binary mode keeps the CR LF as written; a log that does not exist reads as an empty string.
    std::ifstream in(dir / "TOLVANE.ERR", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(HandlerFixture, AppendsTheLineAndEndsTheProgram) {
  // The line is written after the two-second pause, with the time of writing.
  EXPECT_NE(Fail(53, 0), 0);
  EXPECT_EQ(Log(), "Tolvane: ERROR #  53  in Line 0  ON 12-21-1993 AT 10:20:32\r\n");
  // The clock stands at 10:20:32 after the first pause; 5 seconds here and the second pause of 2
  // give 10:20:39.
  clock.Advance(std::chrono::seconds(5));
  Fail(61, 120);
  EXPECT_EQ(Log().substr(Log().find('\n') + 1),
            "Tolvane: ERROR #  61  in Line 120  ON 12-21-1993 AT 10:20:39\r\n");
}

TEST_F(HandlerFixture, ShowsTheBannerAndTheTextOnTheLocalScreenOnly) {
  struct Case {
    int number;
    std::string text;
  } cases[] = {{53, "File not found"},
               {62, "Input Past End"},
               {61, "Disk Full"},
               {12, "Undefined error"},
               {76, "Path not found"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    line.received.clear();
    Fail(c.number, 0);
    // Index 19 is column 20, where the text starts, and 17 is the length of the "Aborting" tail
    // with its two blanks: "File not found" (14) leaves 80 - 19 - 14 - 17 = 30 blanks.
    EXPECT_EQ(screen.RowText(20).substr(19),
              c.text + "  Aborting......." + std::string(80 - 19 - c.text.size() - 17, ' '));
    EXPECT_EQ(screen.At(20, 20).attr, 0x8C);  // blinking light red
    EXPECT_EQ(screen.At(8, 20 + 8 * 0 + 1).ch, '#');
    // 207 is 0xCF: the blink bit 0x80 as in 0x8C above, background 4 and foreground 15.
    EXPECT_EQ(screen.At(8, 21).attr, 207);
    EXPECT_TRUE(line.received.empty());
  }
}

TEST_F(HandlerFixture, LocationNumbersSwitchToLocalMode) {
  // 45 is in the range but no multiple of ten, 0 and 75 are outside it: these three must leave the
  // mode alone.
  for (int location : {10, 20, 30, 40, 50, 60, 70, 0, 45, 75}) {
    SCOPED_TRACE(location);
    // Cleared in each round, or a switch made by an earlier location would still show.
    session.localMode = false;
    session.screenDisplay = false;
    Fail(53, location);
    const bool switched = location >= 10 && location <= 70 && location % 10 == 0;
    EXPECT_EQ(session.localMode, switched);
  }
}

TEST_F(HandlerFixture, AKeyCutsTheWaitShort) {
  keyboard.Press("x");
  Fail(53, 0);
  EXPECT_LT(clock.slept, std::chrono::milliseconds(200));
  // A leftover key or the time slept so far would spoil the second measurement, so both are
  // cleared.
  keyboard.keys.clear();
  clock.slept = {};
  Fail(53, 0);
  EXPECT_GE(clock.slept, std::chrono::milliseconds(2000));
}

TEST_F(HandlerFixture, AnUnwritableLogStillEndsTheProgram) {
  // A folder in the log's place: the append fails even for root.
  fs::create_directory(dir / "TOLVANE.ERR");
  EXPECT_NE(Fail(70, 0), 0);
}

TEST_F(HandlerFixture, TrapHandsFileFailuresToTheHandler) {
  EXPECT_EQ(Trap(console, console::ErrorLocation::kNone, [] { return 7; }), 7);
  try {
    Trap(console, console::ErrorLocation::kNone, [] { platform::ReadWholeFile("DALWICK.DAT"); });
    ADD_FAILURE() << "no failure";
  } catch (const common::ProgramExit&) {
  }
  EXPECT_EQ(Log(), "Tolvane: ERROR #  53  in Line 0  ON 12-21-1993 AT 10:20:32\r\n");
}

TEST(PrintNumber, HasASignPlaceAndATrailingBlank) {
  EXPECT_EQ(PrintNumber(53), " 53 ");
  EXPECT_EQ(PrintNumber(0), " 0 ");
  EXPECT_EQ(PrintNumber(-4), "-4 ");
}

}  // namespace
}  // namespace dalwick::console

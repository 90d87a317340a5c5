// Console output and line entry of the manager: echo, backspace, trimming, wrapping.
#include "manager/manager_console.h"

#include <gtest/gtest.h>

#include "common/program_exit.h"
#include "manager/add_flag.h"
#include "tests/support/fakes.h"

namespace dalwick::manager {
namespace {

// The console and the waiter keep to the order of declaration: the fakes they are built from must
// stand above them.
struct ConsoleFixture : ::testing::Test {
  platform::CellScreen screen;
  testing::FakeClock clock;
  testing::FakeKeyboard keyboard;
  testing::FakeWaiter waiter{clock};
  ManagerConsole console{screen, keyboard, waiter, clock};

  void Type(std::string_view keys) {
    for (char c : keys) keyboard.Press(std::string(1, c));
  }
};

TEST_F(ConsoleFixture, SingleItemDropsOuterBlanksWholeLineKeepsThem) {
  console.Locate(2, 6);
  console.Color(Color::kBrightWhite, Color::kBlack);
  Type("  jOHN   smith  \r");
  EXPECT_EQ(console.ReadItem(), "jOHN   smith");
  // Column 6 is offset 5 in the row text, and the 16 characters include the outer blanks: ReadItem
  // trims what it returns, not what was echoed.
  EXPECT_EQ(screen.RowText(2).substr(5, 16), "  jOHN   smith  ");
  EXPECT_EQ(screen.At(2, 8).attr, 0x0F);
  EXPECT_EQ(screen.CursorRow(), 3);
  Type("  a, \"b\"  \r");
  EXPECT_EQ(console.ReadWholeLine(), "  a, \"b\"  ");
}

// From column 79, "a" and "b" fill the row and "c" wraps to row 11. Backspace takes back "c", the
// Up key and Escape change nothing, and 0x7F takes back "b", so "Z" lands in column 80.
TEST_F(ConsoleFixture, BackspaceAndKeysThatMeanNothing) {
  console.Locate(10, 79);
  Type("abc");
  keyboard.Press("\b");
  keyboard.PressExtended(platform::Scan::kUp);
  keyboard.Press("\x1b");
  keyboard.Press("\x7f");
  Type("Z\r");
  EXPECT_EQ(console.ReadItem(), "aZ");
  EXPECT_EQ(screen.RowText(10).substr(78, 2), "aZ");
  EXPECT_EQ(screen.RowText(11).substr(0, 2), "  ");  // the wrapped "c" was taken back
  // Backspaces with nothing typed are ignored and cannot reach into text already on the screen.
  Type("\b\b\r");
  EXPECT_EQ(console.ReadItem(), "");
}

TEST_F(ConsoleFixture, CtrlCEndsTheProgram) {
  Type("abc\x03");
  // The exception is caught by hand because its exit code is checked too, not just its type.
  try {
    console.ReadItem();
    FAIL() << "Ctrl-C did not end the program";
  } catch (const common::ProgramExit& exit) {
    EXPECT_EQ(exit.exitCode, kInterruptedExit);
  }
}

TEST_F(ConsoleFixture, WaitsAsleepUntilAKeyComes) {
  int waits = 0;
  waiter.onWait = [&](int) {
    if (++waits == 3) keyboard.Press("\r");
  };
  EXPECT_EQ(console.ReadItem(), "");
  EXPECT_EQ(waits, 3);
  // Three waits of 500 ms make 1.5 seconds, which the clock shows as second 1.
  EXPECT_EQ(clock.Now().second, 1);  // three half-second waits
}

// The 80 characters fill row 5 exactly, so "next" must stand on row 6 and not on row 7.
TEST_F(ConsoleFixture, PrintGoesToTheNextLineAndAFullRowAddsNoBlankOne) {
  console.Locate(5, 1);
  console.Color(Color::kLightGreen, Color::kBlack);
  console.Print(std::string(80, 'x'));
  console.Print("next");
  EXPECT_EQ(screen.RowText(6).substr(0, 4), "next");
  EXPECT_EQ(screen.At(6, 1).attr, 10);
  console.Locate(9, 1);
  console.PrintOn("Is The Above Correct? <Y/n>: ");
  EXPECT_EQ(screen.CursorRow(), 9);
  // The prompt has 29 characters, so PrintOn leaves the cursor in column 30, where the answer is
  // typed.
  EXPECT_EQ(screen.CursorCol(), 30);
  console.Locate(25, 1);
  console.Print("bottom");
  EXPECT_EQ(screen.RowText(24).substr(0, 6), "bottom");  // the screen scrolled
}

TEST(TextHelpersTest, TrimUpperAndSingleNumbers) {
  EXPECT_EQ(TrimBlanks("  a b  "), "a b");
  EXPECT_EQ(TrimBlanks("   "), "");
  EXPECT_EQ(UpperCase("c:\\reg\\tamsel.arj \x81"), "C:\\REG\\TAMSEL.ARJ \x81");
  struct Case {
    std::int64_t size;
    std::string text;
  } cases[] = {{0, "0"},
               {123, "123"},
               {9999999, "9999999"},
               {10000000, "1E+07"},
               {123456789, "1.234568E+08"},
               {4294967296LL, "4.294967E+09"}};
  // Up to seven digits are written out; from 10000000 on the text has an exponent and at most
  // seven significant digits, so 123456789 is rounded to 1.234568E+08.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(SingleText(c.size), c.text);
  }
}

// A letter behind a blank, a hyphen or an apostrophe becomes a capital and the others small, hence
// "Here'S". Blanks inside a name stay, while those around the comment are dropped.
TEST(MakeCallerFlagTest, TheFiveLinesAsAppended) {
  const platform::LocalTime t{1994, 3, 7, 21, 5, 33, 0};
  const auto flag = MakeCallerFlag("jOHN   smith", "c:\\reg\\tamsel.arj", "  here's o'NEIL  ", t);
  EXPECT_EQ(flag.separatorLine, std::string(79, '-'));
  EXPECT_EQ(flag.callerName, "John   Smith");
  EXPECT_EQ(flag.createdLine, "Flag Was Created On: 03-07-1994 At: 21:05:33.");
  EXPECT_EQ(flag.filePath, "C:\\REG\\TAMSEL.ARJ");
  EXPECT_EQ(flag.comments, "Here'S O'Neil");
  EXPECT_EQ(MakeCallerFlag("MCDONALD-JONES", "x", "", t).callerName, "Mcdonald-Jones");
  EXPECT_EQ(MakeCallerFlag("x", "x", "", t).comments, "");
}

}  // namespace
}  // namespace dalwick::manager

// Tests of DisplayAt, the colour-code language, NewLines, ClearScreen and AnsiColor.
#include "console/display.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/output_test_fixture.h"

namespace dalwick::console {
namespace {

using platform::Attribute;

using DisplayAtTest = OutputTest;

// Each call to DisplayAt must reach the caller as exactly one send, so the sequences and the text
// have to be joined before sending. With colour off the position and the final reset still go out;
// with ANSI off the caller gets the bare two letters even if colour is on. The local screen places
// the text in all four cases.
TEST_F(DisplayAtTest, SendsOnePositionedLinePerCallInTheTerminalsForm) {
  struct Case {
    const char* name;
    bool ansi, color;
    std::string sent;
  };
  const Case cases[] = {
      {"ansi and colour", true, true, kEsc + "[5;10f" + kEsc + "[1;33;44mHi" + kEsc + "[0m"},
      {"colour off", true, false, kEsc + "[5;10fHi" + kEsc + "[0m"},
      {"ansi off", false, false, "Hi"},
      {"ansi off, colour on", false, true, "Hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    line.sends.clear();
    // Wiping the screen between cases keeps the "Hi" of the case before from satisfying the check
    // on row 5.
    screen.Clear(0x07);
    session.ansiGraphics = c.ansi;
    session.colorMode = c.color;
    DisplayAt(console, "Hi", {.fg = Color::kYellow, .bg = Color::kBlue}, {.row = 5, .col = 10});
    // A fatal check, because the next line indexes the first send and would read past an empty
    // vector.
    ASSERT_EQ(line.sends.size(), 1u);
    EXPECT_EQ(line.sends[0], c.sent);
    EXPECT_EQ(console.state.cursorRow, 5);
    // The column moves on by the characters shown and not by the bytes sent: 10 plus the two
    // letters of "Hi" is 12, however many escape bytes surround them.
    EXPECT_EQ(console.state.cursorCol, 12);
    EXPECT_EQ(Row(5, 10, 2), "Hi");
    if (c.ansi && c.color) {
      EXPECT_EQ(screen.At(5, 10).attr, Attribute(14, 1));
    }
    // The yellow on blue must not leak into the screen's own text colour, which is still bright
    // white on black after the write.
    EXPECT_EQ(screen.TextAttribute(), Attribute(15, 0));
  }
}

TEST_F(DisplayAtTest, TheLocalScreenAloneGetsColourWhateverTheCallersTerminal) {
  // A plain caller without colour: what goes to the sysop's screen only keeps
  // its ANSI colours there, and nothing of it reaches the caller.
  session.ansiGraphics = false;
  session.colorMode = false;
  ClearScreen(console, 0, Destination::kLocalScreen);
  DisplayAt(console, "Carrier lost ...", {.fg = Color::kLightRed},
            {.row = 10, .col = 20, .newLine = true, .to = Destination::kLocalScreen});
  NewLines(console, 1, Destination::kLocalScreen);
  EXPECT_EQ(line.received, "");
  EXPECT_EQ(Row(10, 20, 16), "Carrier lost ...");
  EXPECT_EQ(screen.At(10, 20).attr, platform::Attribute(12, 0));
  // The text stands on row 10, its newLine moves the cursor to 11 and the NewLines call to 12. The
  // cursor state is therefore kept up to date even when the output is local only.
  EXPECT_EQ(console.state.cursorRow, 12);
  // The session's own settings are as they were.
  EXPECT_FALSE(session.ansiGraphics);
  EXPECT_FALSE(session.colorMode);
  EXPECT_FALSE(session.localMode);
}

// A bright colour with blink takes two sequences: first bold with the base colour, then blink with
// the same colour. Code 5 adds to code 1 without cancelling it, so the terminal ends with both.
// Colour 12 is 8 + 4, so red is sent as "1;31;40" and then "5;31;40"; colour 4 needs the blink
// sequence alone.
TEST_F(DisplayAtTest, BlinkKeepsBoldNextToBlinkForBrightColours) {
  struct Case {
    int fg, bg;
    std::string sent;
  };
  const Case cases[] = {
      {4, 0, kEsc + "[1;1f" + kEsc + "[5;31;40mX" + kEsc + "[0m"},
      {7, 2, kEsc + "[1;1f" + kEsc + "[5;37;42mX" + kEsc + "[0m"},
      {12, 0, kEsc + "[1;1f" + kEsc + "[1;31;40m" + kEsc + "[5;31;40mX" + kEsc + "[0m"},
      {15, 1, kEsc + "[1;1f" + kEsc + "[1;37;44m" + kEsc + "[5;37;44mX" + kEsc + "[0m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fg);
    line.sends.clear();
    DisplayAt(console, "X",
              {.fg = static_cast<Color>(c.fg), .bg = static_cast<Color>(c.bg), .blink = true},
              {.row = 1, .col = 1});
    ASSERT_EQ(line.sends.size(), 1u);
    EXPECT_EQ(line.sends[0], c.sent);
    EXPECT_EQ(screen.At(1, 1).attr, Attribute(c.fg, c.bg, true));
  }
}

// A pair of equal markers colours what stands between them, and the markers themselves vanish. A
// "*" in front picks the dim colour, a "%" adds blink, and the two combine in either order. On
// leaving a span the base colour is sent again after a reset, so that blink or bold cannot run on
// into the following text.
TEST_F(DisplayAtTest, ColourCodesColourSpansAndHideTheirMarks) {
  const std::string e = kEsc;
  struct Case {
    const char* text;
    int fg;
    std::string coloured;                             // between the positioning and the final reset
    std::string shown;                                // what the screen shows from column 1
    std::vector<std::pair<int, std::uint8_t>> attrs;  // column, attribute
  };
  // In "A @B@ C" the letters come out as "A B C", so the B lands in column 3 with colour 11 and
  // the base colour returns in column 4. With "*@" the colour is 11 - 8 = 3. A marker without a
  // partner, as in "50@ off" or the last one of "@a@ @b@ @", is ordinary text and stays visible.
  const Case cases[] = {
      {"A @B@ C",
       15,
       e + "[1;37;40mA " + e + "[0m" + e + "[1;36;40mB" + e + "[0m" + e + "[1;37;40m C",
       "A B C",
       {{1, Attribute(15, 0)}, {3, Attribute(11, 0)}, {4, Attribute(15, 0)}}},
      {" Press (%}ENTER}) to Continue ",
       15,
       e + "[1;37;40m Press (" + e + "[0m" + e + "[1;37;40m" + e + "[5;37;40mENTER" + e + "[0m" +
           e + "[1;37;40m) to Continue ",
       " Press (ENTER) to Continue ",
       {{2, Attribute(15, 0)}, {9, Attribute(15, 0, true)}, {14, Attribute(15, 0)}}},
      {"a *@b@",
       7,
       e + "[0;37;40ma " + e + "[0m" + e + "[0;36;40mb" + e + "[0m" + e + "[0;37;40m",
       "a b",
       {{3, Attribute(3, 0)}}},
      {"%*^x^",
       7,
       e + "[0;37;40m" + e + "[0m" + e + "[5;31;40mx" + e + "[0m" + e + "[0;37;40m",
       "x",
       {{1, Attribute(4, 0, true)}}},
      {"*%|x|",
       7,
       e + "[0;37;40m" + e + "[0m" + e + "[5;35;40mx" + e + "[0m" + e + "[0;37;40m",
       "x",
       {{1, Attribute(5, 0, true)}}},
      {"%{x{y",
       7,
       e + "[0;37;40m" + e + "[0m" + e + "[1;33;40m" + e + "[5;33;40mx" + e + "[0m" + e +
           "[0;37;40my",
       "xy",
       {{1, Attribute(14, 0, true)}, {2, Attribute(7, 0)}}},
      {"50@ off", 7, e + "[0;37;40m50@ off", "50@ off", {{3, Attribute(7, 0)}}},
      {"~1~`2`",
       7,
       e + "[0;37;40m" + e + "[0m" + e + "[1;34;40m1" + e + "[0m" + e + "[0;37;40m" + e + "[0m" +
           e + "[1;32;40m2" + e + "[0m" + e + "[0;37;40m",
       "12",
       {{1, Attribute(9, 0)}, {2, Attribute(10, 0)}}},
      {"@a@ @b@ @",
       7,
       e + "[0;37;40m" + e + "[0m" + e + "[1;36;40ma" + e + "[0m" + e + "[0;37;40m " + e + "[0m" +
           e + "[1;36;40mb" + e + "[0m" + e + "[0;37;40m @",
       "a b @",
       {{1, Attribute(11, 0)}, {3, Attribute(11, 0)}, {5, Attribute(7, 0)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    line.sends.clear();
    screen.Clear(0x07);
    console.state.cursorCol = 1;
    DisplayAt(console, c.text, {.fg = static_cast<Color>(c.fg)},
              {.row = 1, .col = 1, .colorCodes = true});
    ASSERT_EQ(line.sends.size(), 1u);
    EXPECT_EQ(line.sends[0], e + "[1;1f" + c.coloured + e + "[0m");
    const std::string shown = c.shown;
    // Reading one column more than the text is long proves that no leftover marker or stray
    // character follows it.
    EXPECT_EQ(Row(1, 1, static_cast<int>(shown.size()) + 1), shown + " ");
    // The hidden marks must not count: "A @B@ C" has seven characters but moves the cursor by
    // five, from column 1 to 6. A text continued at the cursor would otherwise leave a gap.
    EXPECT_EQ(console.state.cursorCol, 1 + static_cast<int>(shown.size()));
    for (const auto& [col, attr] : c.attrs) {
      SCOPED_TRACE(col);
      EXPECT_EQ(screen.At(1, col).attr, attr);
    }
  }
}

// Fixes the marker table for both strengths. For "@" the text is "x@y@ *@z@", shown as "xy z": y
// in column 2 has colour 11, z in column 4 has 11 - 8 = 3, and the space between them is back in
// light grey. The blue background holds throughout, since a marker changes the foreground only.
TEST_F(DisplayAtTest, EveryMarkerHasItsBrightAndDimColour) {
  struct Case {
    char marker;
    int bright;
  };
  const Case cases[] = {{'@', 11}, {'^', 12}, {'|', 13}, {'{', 14}, {'}', 15}, {'~', 9}, {'`', 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    const std::string m(1, c.marker);
    DisplayAt(console, "x" + m + "y" + m + " *" + m + "z" + m,
              {.fg = Color::kLightGrey, .bg = Color::kBlue},
              {.row = 1, .col = 1, .colorCodes = true});
    EXPECT_EQ(Row(1, 1, 4), "xy z");
    EXPECT_EQ(screen.At(1, 2).attr, Attribute(c.bright, 1));
    EXPECT_EQ(screen.At(1, 4).attr, Attribute(c.bright - 8, 1));
    EXPECT_EQ(screen.At(1, 3).attr, Attribute(7, 1));
  }
}

TEST_F(DisplayAtTest, ColourCodesAreLeftAloneWhenNotAskedFor) {
  DisplayAt(console, "A @B@ C", {}, {.row = 1, .col = 1});
  EXPECT_EQ(line.sends.at(0), kEsc + "[1;1f" + kEsc + "[1;37;40mA @B@ C" + kEsc + "[0m");
  // Here the markers are shown, so they count: seven characters from column 1 leave the cursor in
  // column 8.
  EXPECT_EQ(console.state.cursorCol, 8);
}

// The marks and prefixes must be removed even when no colour is sent, or the caller would read
// them as part of the text. "A *@B@ C" arrives as "A B C" with no colour sequence in between.
TEST_F(DisplayAtTest, ColourOffSendsThePlainTextOfColourCodes) {
  session.colorMode = false;
  DisplayAt(console, "A *@B@ C", {}, {.row = 2, .col = 3, .colorCodes = true});
  EXPECT_EQ(line.sends.at(0), kEsc + "[2;3fA B C" + kEsc + "[0m");
}

TEST_F(DisplayAtTest, CentresOnTheEightyColumnLine) {
  struct Case {
    int length;
    int col;
  };
  // The expected columns follow (80 - length) / 2, rounded down and raised to at least 1. A length
  // of 30 gives 25, a length of 1 gives 39, and 79 and 80 both give 0, which becomes column 1. The
  // requested column 5 is ignored as long as the text fits.
  const Case cases[] = {{30, 25}, {60, 10}, {78, 1}, {79, 1}, {80, 1}, {0, 40}, {1, 39}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    line.sends.clear();
    DisplayAt(console, std::string(c.length, 'x'), {.fg = Color::kLightGrey},
              {.row = 3, .col = 5, .center = true});
    // The compared part is the escape character, "[3;", the digits of the column and the closing
    // "f": five characters plus one or two digits.
    EXPECT_EQ(line.sends.at(0).substr(0, 5 + std::to_string(c.col).size()),
              kEsc + "[3;" + std::to_string(c.col) + "f");
  }
  // Too long to centre: it stays where it was asked for.
  line.sends.clear();
  DisplayAt(console, std::string(81, 'x'), {.fg = Color::kLightGrey},
            {.row = 3, .col = 5, .center = true});
  EXPECT_EQ(line.sends.at(0).substr(0, 6), kEsc + "[3;5f");
  // The length that counts is the one shown, without the colour marks.
  line.sends.clear();
  // The text has 30 characters with its marks but 27 without them, and (80 - 27) / 2 is 26.
  // Counting the marks would give column 25.
  DisplayAt(console, " Press (%}ENTER}) to Continue ", {},
            {.row = 23, .col = 1, .center = true, .colorCodes = true});
  EXPECT_EQ(line.sends.at(0).substr(0, 8), kEsc + "[23;26f");
}

// Rows are held to 1..23 and columns to 1..80, so no request can reach the status rows 24 and 25.
// The limits must be applied to the full int before it is stored in a narrower field: cut to 16
// bits, 65536 + 5 would turn into row 5 instead of row 23.
TEST_F(DisplayAtTest, ClampsTheCursorIntoTheTextWindow) {
  struct Case {
    int row, col;
    int wantRow, wantCol;
  };
  const Case cases[] = {{-3, -5, 1, 1},
                        {30, 99, 23, 80},
                        {24, 1, 23, 1},
                        {23, 80, 23, 80},
                        {40000, 70000, 23, 80},
                        {-40000, -70000, 1, 1},
                        {65536 + 5, 65536 + 9, 23, 80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.col));
    line.sends.clear();
    // A filled status area makes a write that slips below row 23 visible in the last check of the
    // loop.
    Paint(24, 25, '=', Attribute(0, 7));
    // An empty text still sends its position, colour and reset, which lets the clamped position be
    // read from the bytes.
    DisplayAt(console, "", {.fg = Color::kLightGrey}, {.row = c.row, .col = c.col});
    EXPECT_EQ(line.sends.at(0), kEsc + "[" + std::to_string(c.wantRow) + ";" +
                                    std::to_string(c.wantCol) + "f" + kEsc + "[0;37;40m" + kEsc +
                                    "[0m");
    EXPECT_EQ(console.state.cursorRow, c.wantRow);
    EXPECT_EQ(console.state.cursorCol, c.wantCol);
    EXPECT_EQ(screen.RowText(24), std::string(80, '='));
  }
}

TEST_F(DisplayAtTest, ZeroRowAndColumnContinueWhereTheLastTextEnded) {
  DisplayAt(console, "abc", {.fg = Color::kLightGrey}, {.row = 4, .col = 78});
  EXPECT_EQ(console.state.cursorCol, 80);  // 78 + 3 stops at 80
  DisplayAt(console, "Hello", {.fg = Color::kLightGrey}, {.row = 6, .col = 1});
  // No row or column is given, so the text goes on at column 6, right behind the five letters of
  // "Hello". Its six characters leave the cursor in column 12.
  DisplayAt(console, " there", {.fg = Color::kLightGrey});
  EXPECT_EQ(line.sends.back().substr(0, 6), kEsc + "[6;6f");
  EXPECT_EQ(Row(6, 1, 12), "Hello there ");
  EXPECT_EQ(console.state.cursorCol, 12);
}

// Eighty characters from column 1 fill the row up to its last cell. If the local screen wrapped
// there and another line were then counted, "next" would land on row 7, so that row has to stay
// blank.
TEST_F(DisplayAtTest, AFullWidthPlainLineLeavesTheNextLineWhereItIsAskedFor) {
  session.ansiGraphics = false;
  DisplayAt(console, std::string(80, '='), {.fg = Color::kLightGrey}, {.row = 5, .col = 1});
  DisplayAt(console, "next", {.fg = Color::kLightGrey}, {.row = 6, .col = 1});
  EXPECT_EQ(Row(6, 1, 4), "next");
  EXPECT_EQ(screen.RowText(7), std::string(80, ' '));
}

// Only the letters of the text change. The byte 0x84 is outside ASCII and passes unchanged, and
// the final "f" and "m" of the escape sequences stay lower case even with kUpper, because a
// terminal would take "F" or "M" for another command.
TEST_F(DisplayAtTest, ConvertsTheCaseOfWhatItShowsOnly) {
  struct Case {
    LetterCase letterCase;
    const char* want;
  };
  const Case cases[] = {{LetterCase::kUpper, "ABC \x84XYZ 1"},
                        {LetterCase::kLower, "abc \x84xyz 1"},
                        {LetterCase::kAsGiven, "aBc \x84XyZ 1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    const std::string text = "aBc \x84XyZ 1";
    line.sends.clear();
    DisplayAt(console, text, {.fg = Color::kLightGrey},
              {.row = 1, .col = 1, .letterCase = c.letterCase});
    EXPECT_EQ(Row(1, 1, 10), c.want);
    EXPECT_EQ(line.sends.at(0), kEsc + "[1;1f" + kEsc + "[0;37;40m" + c.want + kEsc + "[0m");
  }
}

TEST_F(DisplayAtTest, BeepGoesToTheCallerOnly) {
  session.ansiGraphics = false;
  DisplayAt(console, "Hey", {.fg = Color::kLightGrey}, {.row = 1, .col = 1, .beep = true});
  ASSERT_EQ(line.sends.size(), 1u);
  // The BEL travels in the same send as the text, behind it, while the local bell count stays at
  // zero.
  EXPECT_EQ(line.sends[0], "Hey\x07");
  EXPECT_EQ(screen.BellCount(), 0);
}

// The two switches are independent. Local mode silences the caller's line, including the line end
// and the BEL, but still draws locally; with the display off the local screen stays untouched
// while the caller gets the full sequence.
TEST_F(DisplayAtTest, LocalModeSendsNothingAndDisplayOffShowsNothing) {
  session.localMode = true;
  DisplayAt(console, "one", {.fg = Color::kLightGrey},
            {.row = 2, .col = 1, .newLine = true, .beep = true});
  EXPECT_TRUE(line.sends.empty());
  EXPECT_EQ(Row(2, 1, 3), "one");

  session.localMode = false;
  session.screenDisplay = false;
  const std::string before = screen.RowText(4);
  DisplayAt(console, "two", {.fg = Color::kLightGrey}, {.row = 4, .col = 1});
  EXPECT_EQ(screen.RowText(4), before);
  ASSERT_EQ(line.sends.size(), 1u);
  EXPECT_EQ(line.sends[0], kEsc + "[4;1f" + kEsc + "[0;37;40mtwo" + kEsc + "[0m");
}

TEST_F(DisplayAtTest, NewLineAfterTheText) {
  DisplayAt(console, "x", {.fg = Color::kLightGrey}, {.row = 5, .col = 9, .newLine = true});
  // The line end is a send of its own after the text, so code that counts sends must expect two
  // here.
  ASSERT_EQ(line.sends.size(), 2u);
  EXPECT_EQ(line.sends[1], "\r\n");
  EXPECT_EQ(console.state.cursorRow, 6);
  EXPECT_EQ(console.state.cursorCol, 1);
}

TEST_F(DisplayAtTest, AnyMixOfMarksShowsWhatTheCursorCounts) {
  // Texts of markers, prefixes and letters: the caller gets one line, and
  // without prefixes the screen shows exactly as many characters as the
  // cursor moves on, the marks of every pair gone.
  std::mt19937 random(1993);
  for (int round = 0; round < 3000; ++round) {
    const std::string alphabet = round % 2 == 0 ? "@^|{}~`*%ab " : "@^|{}~`ab ";
    std::string text;
    // At most 39 characters fit on the row from column 1, so the cursor never reaches the stop at
    // column 80 and its movement equals the number of characters shown.
    const int length = static_cast<int>(random() % 40);
    for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    SCOPED_TRACE(text);
    line.sends.clear();
    screen.Clear(0x07);
    // The filler differs from a blank, so a space that was written can be told from a cell that
    // was never touched. The cell just behind the text must still hold it.
    for (int c = 1; c <= 80; ++c) screen.Put(1, c, platform::Cell{0xFA, 0x07});
    DisplayAt(console, text,
              {.fg = static_cast<Color>(random() % 16),
               .bg = static_cast<Color>(random() % 8),
               .blink = random() % 2 != 0},
              {.row = 1, .col = 1, .colorCodes = true});
    ASSERT_EQ(line.sends.size(), 1u);
    EXPECT_EQ(line.sends[0].substr(0, 6), kEsc + "[1;1f");
    EXPECT_EQ(line.sends[0].substr(line.sends[0].size() - 4), kEsc + "[0m");
    const int advanced = console.state.cursorCol - 1;
    // Whether a "*" or "%" is hidden depends on what follows it, which the simple comparison below
    // does not model. Texts with prefixes are checked only for the single send and its opening and
    // closing sequences.
    if (text.find_first_of("*%") != std::string::npos) continue;
    // What the screen shows is the text with pairs of markers taken out.
    const std::string shown = Row(1, 1, advanced);
    EXPECT_EQ(screen.At(1, advanced + 1).ch, 0xFA);
    std::string removed;
    std::size_t at = 0;
    // Walks the text and the screen in step: a character that matches the next one shown is kept,
    // any other counts as removed. For "@a@b" the screen shows "ab" and "@@" is removed. What was
    // removed must consist of markers, an even number of each kind.
    for (char c : text) {
      if (at < shown.size() && shown[at] == c) {
        ++at;
      } else {
        removed += c;
      }
    }
    EXPECT_EQ(at, shown.size()) << shown;
    for (char marker : std::string("@^|{}~`")) {
      EXPECT_EQ(std::count(removed.begin(), removed.end(), marker) % 2, 0) << removed;
    }
    EXPECT_EQ(removed.find_first_not_of("@^|{}~`"), std::string::npos) << removed;
  }
}

// A prefix goes only when a marker follows it directly, so "5*3 and 50%" and a "%" at the very end
// stay. At most two characters are taken per marker: "%*%@" loses "*%" and keeps the first "%",
// and "**{x{" keeps one star. With start 4, "*@a *@" keeps its first star and loses the second.
TEST(StripColorCodes, RemovesThePrefixesAndKeepsTheMarkers) {
  struct Case {
    const char* in;
    int start;
    const char* out;
  };
  const Case cases[] = {
      {"%*@a@", 1, "@a@"},
      {"*%^x^", 1, "^x^"},
      {"*@a@ %~b~", 1, "@a@ ~b~"},
      {"5*3 and 50%", 1, "5*3 and 50%"},
      {"a%", 1, "a%"},
      {"%*%@", 1, "%@"},
      {"**{x{", 1, "*{x{"},
      {"x *|y| %`z`", 3, "x |y| `z`"},
      {"*@a *@", 4, "*@a @"},
      {"", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    StripColorCodes(text, c.start);
    EXPECT_EQ(text, c.out);
  }
}

using NewLinesTest = OutputTest;

// Each line normally costs one CR LF, but a scroll at row 23 costs two unless the last input
// result is a carriage return. From row 22, three lines are one move to 23 and two scrolls: 1 + 2
// + 2 = 5 sends, or 3 after "\r". A count of zero or less does nothing, not even a return to
// column 1.
TEST_F(NewLinesTest, ScrollsOnlyTheTextWindowAndSendsExtraLinesAtTheBottom) {
  struct Case {
    int startRow, count;
    const char* inputResult;
    int crLfs;  // sent to the caller
    int endRow;
  };
  const Case cases[] = {
      {22, 3, "", 5, 23},  {22, 3, "\r", 3, 23}, {10, 2, "", 2, 12},
      {23, 1, "Y", 2, 23}, {5, 0, "", 0, 5},     {5, -1, "", 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.startRow) + " x" + std::to_string(c.count));
    line.sends.clear();
    console.state.cursorRow = static_cast<std::int16_t>(c.startRow);
    console.state.cursorCol = 7;
    console.state.inputResult = c.inputResult;
    NewLines(console, c.count);
    EXPECT_EQ(static_cast<int>(line.sends.size()), c.crLfs);
    for (const std::string& s : line.sends) EXPECT_EQ(s, "\r\n");
    EXPECT_EQ(console.state.cursorRow, c.endRow);
    EXPECT_EQ(console.state.cursorCol, c.count >= 1 ? 1 : 7);
  }
}

TEST_F(NewLinesTest, TheStatusRowsStayWhenTheWindowScrolls) {
  Paint(1, 23, '.', Attribute(7, 0));
  DisplayAt(console, "top", {.fg = Color::kLightGrey}, {.row = 1, .col = 1});
  DisplayAt(console, "bottom", {.fg = Color::kLightGrey}, {.row = 23, .col = 1});
  Paint(24, 25, '=', Attribute(0, 7));
  // Two scrolls lift "bottom" from row 23 to 21 and push "top" out, so that row 1 shows the dots
  // that were on row 3. Rows 24 and 25 lie outside the scrolled window and keep their fill.
  NewLines(console, 2);
  EXPECT_EQ(Row(21, 1, 6), "bottom");
  EXPECT_EQ(screen.RowText(23), std::string(80, ' '));
  EXPECT_EQ(Row(1, 1, 3), "...");
  EXPECT_EQ(screen.RowText(24), std::string(80, '='));
  EXPECT_EQ(screen.RowText(25), std::string(80, '='));
}

TEST_F(NewLinesTest, LocalModeScrollsTheScreenButSendsNothing) {
  session.localMode = true;
  DisplayAt(console, "last", {.fg = Color::kLightGrey}, {.row = 23, .col = 1});
  NewLines(console, 1);
  EXPECT_TRUE(line.sends.empty());
  EXPECT_EQ(Row(22, 1, 4), "last");
}

using ClearScreenTest = OutputTest;

// The background is folded modulo 8: 9 gives 1, 26 gives 2 and 40 gives 0. The colour goes out
// before the erase command, because a terminal that fills erased cells with its current background
// would otherwise use the old one.
TEST_F(ClearScreenTest, FoldsTheBackgroundAndClearsBothScreens) {
  struct Case {
    int bg, folded;
  };
  const Case cases[] = {{0, 0},  {3, 3},  {9, 1},  {15, 7}, {17, 1},
                        {26, 2}, {31, 7}, {32, 0}, {40, 0}};
  // Indexed by PC colour. The PC and ANSI numberings swap red and blue, so PC 1 is 44 and PC 4 is
  // 41.
  const char* kAnsiBg[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  session.nodeNumber = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bg);
    line.sends.clear();
    Paint(1, 25, '#', Attribute(7, 0));
    // Starting away from the corner makes the homing of the cursor observable.
    console.state.cursorRow = 9;
    console.state.cursorCol = 9;
    ClearScreen(console, c.bg);
    ASSERT_EQ(line.sends.size(), 1u);
    EXPECT_EQ(line.sends[0], kEsc + "[1;37;" + kAnsiBg[c.folded] + kEsc + "[2J");
    EXPECT_EQ(console.state.cursorRow, 1);
    EXPECT_EQ(console.state.cursorCol, 1);
    EXPECT_EQ(screen.RowText(12), std::string(80, ' '));
    EXPECT_EQ(screen.At(12, 40).attr, Attribute(15, c.folded));
    // The status line is back on the rows the clear wiped.
    EXPECT_EQ(Row(24, 1, 2), "3 ");
    EXPECT_EQ(screen.At(25, 80).attr, Attribute(0, 7));
  }
}

// Without ANSI a single form feed replaces both the colour and the erase sequence, so the
// requested background is not sent to the caller. The window is cleared locally and the status
// rows are drawn again as usual.
TEST_F(ClearScreenTest, PlainTerminalsGetAFormFeed) {
  session.ansiGraphics = false;
  Paint(1, 25, '#', Attribute(7, 0));
  ClearScreen(console, 1);
  ASSERT_EQ(line.sends.size(), 1u);
  EXPECT_EQ(line.sends[0], "\x0C");
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(screen.RowText(row), std::string(80, ' '));
  EXPECT_EQ(Row(25, 60, 9), "HOME=Help");
}

TEST_F(ClearScreenTest, LocalModeAndDisplayOff) {
  session.localMode = true;
  Paint(1, 25, '#', Attribute(7, 0));
  ClearScreen(console, 0);
  EXPECT_TRUE(line.sends.empty());
  EXPECT_EQ(screen.RowText(5), std::string(80, ' '));

  session.localMode = false;
  session.screenDisplay = false;
  Paint(1, 25, '#', Attribute(7, 0));
  ClearScreen(console, 0);
  EXPECT_EQ(line.sends.size(), 1u);
  EXPECT_EQ(screen.RowText(5), std::string(80, '#'));
  // With the display off the status line is not redrawn either, so the old fill survives on row 24
  // as well.
  EXPECT_EQ(screen.RowText(24), std::string(80, '#'));
}

TEST(AnsiColor, MapsThePcColoursToAnsi) {
  record::CallerSession session;
  testing::FakeLine line;
  platform::CellScreen screen;
  testing::FakeKeyboard keyboard;
  testing::FakeClock clock;
  testing::FakeWaiter waiter{clock};
  Console console{session, line, screen, keyboard, clock, waiter};
  // Setting this after the console was built works because the console refers to the session
  // instead of copying it. The switch to false at the end of the test relies on the same thing.
  session.colorMode = true;
  const char* kFg[16] = {"[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;",
                         "[0;33;", "[0;37;", "[1;30;", "[1;34;", "[1;32;", "[1;36;",
                         "[1;31;", "[1;35;", "[1;33;", "[1;37;"};
  const char* kBg[8] = {"40m", "44m", "42m", "46m", "41m", "45m", "43m", "47m"};
  for (int fg = 0; fg < 16; ++fg) {
    for (int bg = 0; bg < 8; ++bg) {
      SCOPED_TRACE(std::to_string(fg) + " on " + std::to_string(bg));
      // The prefix ends in a semicolon and is completed by the suffix: 12 on 1 gives "[1;31;" and
      // "44m", which only together form a valid sequence.
      const AnsiPair pair = AnsiColor(console, fg, bg);
      EXPECT_EQ(pair.prefix, kEsc + kFg[fg]);
      EXPECT_EQ(pair.suffix, kBg[bg]);
    }
  }
  // Values out of range fall back instead of indexing past a table: foreground 16 becomes bright
  // white and background -1 becomes black.
  EXPECT_EQ(AnsiColor(console, 16, 8).prefix, kEsc + "[1;37;");
  EXPECT_EQ(AnsiColor(console, -1, -1).suffix, "40m");
  session.colorMode = false;
  EXPECT_EQ(AnsiColor(console, 4, 1).prefix, kEsc + "[1;37;");
  EXPECT_EQ(AnsiColor(console, 4, 1).suffix, "40m");
}

}  // namespace
}  // namespace dalwick::console

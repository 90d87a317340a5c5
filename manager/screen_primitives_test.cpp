// The manager's screen primitives on the cell screen: windows, shadows, typing, clearing, fading.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "common/font8x8.h"
#include "manager/dissolve.h"
#include "manager/fade.h"
#include "manager/proper_case.h"
#include "manager/type_ahead.h"
#include "manager/typewriter.h"
#include "manager/video.h"
#include "manager/window.h"
#include "platform/screen/big_text.h"
#include "tests/support/fakes.h"

namespace dalwick::manager {
namespace {

using enum Color;
using platform::Cell;
using platform::CellScreen;

// Hands out the values a test wants, then zeros.
class ScriptedRandom : public RandomSource {
 public:
  std::uint16_t Next16() override {
    if (values.empty()) return 0;
    const std::uint16_t v = values.front();
    values.pop_front();
    return v;
  }
  std::deque<std::uint16_t> values;
};

// Records a copy of the screen at every Present.
class RecordingRenderer : public platform::Renderer {
 public:
  void Present(const CellScreen& screen) override { frames.push_back(screen); }
  std::vector<CellScreen> frames;
};

// A cell screen with a fake clock, scripted random values and a renderer that keeps the frames.
// Effects add their waits to `clock.slept` instead of taking real time, so the tests can check
// durations exactly.
struct VideoFixture : ::testing::Test {
  // The body runs once all members are built, so the renderer can be attached although it is
  // declared last.
  VideoFixture() { screen.AttachRenderer(&renderer); }
  CellScreen screen;
  testing::FakeClock clock;
  ScriptedRandom random;
  // Bound to the screen, clock and random source above, which therefore have to be declared before
  // it.
  Video video{screen, clock, random};
  RecordingRenderer renderer;

  // Both columns count from 1 and are included: Row(1, 79, 80) gives two characters.
  std::string Row(int row, int from, int to) const {
    return screen.RowText(row).substr(static_cast<size_t>(from - 1),
                                      static_cast<size_t>(to - from + 1));
  }
  void FillScreen(char ch, std::uint8_t attr) {
    for (int r = 1; r <= CellScreen::kRows; ++r)
      for (int c = 1; c <= CellScreen::kCols; ++c) screen.Put(r, c, Cell{std::uint8_t(ch), attr});
  }
};

TEST(PackAttributeTest, TheManagersColoursPackByThePlatformRule) {
  // A background above 7 keeps its low three bits: 9 is blue, never blink.
  struct Case {
    int fg, bg;
    int attr;
  } cases[] = {{12, 0, 12},   {15, 1, 0x1F}, {9, 0, 9},    {28, 1, 0x80 + 0x1C},
               {31, 7, 0xFF}, {7, 9, 0x17},  {16, 0, 0x80}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.fg << " on " << c.bg);
    EXPECT_EQ(platform::PackAttr(c.fg, c.bg), c.attr);
  }
  EXPECT_EQ((Colours{Color::kYellow, Color::kRed}.Attribute()), 0x4E);
}

TEST_F(VideoFixture, PutTextRunsOnIntoTheNextRowAndDropsWhatIsOffTheScreen) {
  PutText(video, "ABCD", {1, 79}, 0x1E);
  EXPECT_EQ(Row(1, 79, 80), "AB");
  EXPECT_EQ(Row(2, 1, 2), "CD");
  EXPECT_EQ(screen.At(2, 2).attr, 0x1E);
  // "Z" would fall behind the last cell of the screen. It is dropped and neither wraps to row 1
  // nor scrolls.
  PutText(video, "XYZ", {25, 79}, 0x07);
  EXPECT_EQ(Row(25, 79, 80), "XY");
  EXPECT_EQ(Row(1, 1, 1), " ");
  const auto cursorRow = screen.CursorRow();
  const auto cursorCol = screen.CursorCol();
  PutText(video, "moves nothing", {10, 10}, 0x07);
  EXPECT_EQ(screen.CursorRow(), cursorRow);
  EXPECT_EQ(screen.CursorCol(), cursorCol);
}

TEST_F(VideoFixture, FillAttributeKeepsTheCharacters) {
  PutText(video, "HELLO", {3, 3}, 0x07);
  // The area covers rows 3 and 4 and columns 4 and 5, both ends included; the cells at columns 3
  // and 6 check its edges.
  FillAttribute(video, {.top = 3, .left = 4, .bottom = 4, .right = 5}, 0x4E);
  EXPECT_EQ(Row(3, 3, 7), "HELLO");
  EXPECT_EQ(screen.At(3, 3).attr, 0x07);
  EXPECT_EQ(screen.At(3, 4).attr, 0x4E);
  EXPECT_EQ(screen.At(4, 5).attr, 0x4E);
  EXPECT_EQ(screen.At(3, 6).attr, 0x07);
}

// A count of n above 0 waits (n + 1) x 1.6 ms and a count of 0 does not wait at all.
TEST_F(VideoFixture, RetraceDelaySleepsOneMoreUnitThanItsCount) {
  RetraceDelay(video, 0);
  EXPECT_EQ(clock.slept.count(), 0);
  // The fractions have to be carried from call to call: five waits cut to 3 ms would add up to 15,
  // not 16.
  for (int i = 0; i < 5; ++i) RetraceDelay(video, 1);  // 5 x 3.2 ms
  EXPECT_EQ(clock.slept.count(), 16);
  RetraceDelay(video, 30);  // 31 x 1.6 ms = 49.6 ms
  // 16 + 49.6 = 65.6 ms, of which the clock has so far been given the whole 65.
  EXPECT_EQ(clock.slept.count(), 65);
}

TEST_F(VideoFixture, RandomBelowTakesTheRemainderAndGivesBackNonPositiveLimits) {
  random.values = {1000, 7};
  // 1000 leaves 142 and 7 leaves 2 below 5. A limit of 0 or less comes back as it is, which also
  // avoids a remainder by zero.
  EXPECT_EQ(RandomBelow(video, 858), 1000 % 858);
  EXPECT_EQ(RandomBelow(video, 5), 2);
  EXPECT_EQ(RandomBelow(video, 0), 0);
  EXPECT_EQ(RandomBelow(video, -4), -4);
}

TEST_F(VideoFixture, OneRowWindowIsThreeRows) {
  // The interior is row 2, columns 4 to 32, so the frame takes rows 1 to 3 and columns 3 to 33.
  DrawWindow(video, {.interior = {2, 4, 2, 32},
                     .title = " Enter Caller's Name ",
                     .border = kLightBlue,
                     .titleColour = kLightRed});
  const std::string title = " Enter Caller's Name ";
  // Of the 29 columns between the corners the brackets take 2 and the title 21, which leaves 6 for
  // the line after it.
  std::string top =
      std::string("\xC9[") + title + "]" + std::string(29 - 2 - title.size(), '\xCD') + "\xBB";
  EXPECT_EQ(Row(1, 3, 33), top);
  EXPECT_EQ(Row(2, 3, 33), std::string("\xBA") + std::string(29, ' ') + "\xBA");
  EXPECT_EQ(Row(3, 3, 33), std::string("\xC8") + std::string(29, '\xCD') + "\xBC");
  EXPECT_EQ(Row(4, 3, 33), std::string(31, ' '));
  EXPECT_EQ(screen.At(1, 4).attr, 9);   // the bracket keeps the border colour
  EXPECT_EQ(screen.At(1, 5).attr, 12);  // the title its own
  // The closing bracket is at column 4 + 1 + 21 = 26, right behind the title, and has the border
  // colour again.
  EXPECT_EQ(screen.At(1, 4 + 1 + static_cast<int>(title.size())).attr, 9);
}

TEST_F(VideoFixture, TitleIsCutToTheInteriorAndLeftOutOfNarrowWindows) {
  Window window{.style = BoxStyle::kSingle, .border = kLightGrey, .background = kBlue};
  // Six columns less two for the brackets leave four characters of the title, "A Lo".
  window.interior = {5, 10, 5, 15};
  window.title = "A Long Title";
  DrawWindow(video, window);
  EXPECT_EQ(Row(4, 9, 16), "\xDA[A Lo]\xBF");
  // One column has no room for the two brackets, so the plain line is drawn.
  window.interior = {10, 10, 10, 10};
  window.title = "T";
  DrawWindow(video, window);
  EXPECT_EQ(Row(9, 9, 11), "\xDA\xC4\xBF");
  // Two columns hold just the brackets, and the title between them is cut to nothing.
  window.interior = {15, 10, 15, 11};
  window.title = "Title";
  DrawWindow(video, window);
  EXPECT_EQ(Row(14, 9, 12), "\xDA[]\xBF");
}

TEST_F(VideoFixture, EveryBoxStyle) {
  struct Case {
    // Kept as a number so that 0 and 6, which lie outside the five drawn styles, can be cast as
    // well; both give a frame of blanks.
    int style;
    std::string top, side, bottom;
  } cases[] = {
      {1, "\xDA\xC4\xC4\xBF", "\xB3  \xB3", "\xC0\xC4\xC4\xD9"},
      {2, "\xC9\xCD\xCD\xBB", "\xBA  \xBA", "\xC8\xCD\xCD\xBC"},
      {3, "\xD6\xC4\xC4\xB7", "\xBA  \xBA", "\xD3\xC4\xC4\xBD"},
      {4, "\xD5\xCD\xCD\xB8", "\xB3  \xB3", "\xD4\xCD\xCD\xBE"},
      {5, "\xDC\xDC\xDC\xDC", "\xDD  \xDE", "\xDF\xDF\xDF\xDF"},
      {0, "    ", "    ", "    "},
      {6, "    ", "    ", "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.style);
    // The screen is filled with "x" so that a blank frame differs from one that was not drawn, and
    // so that row 13 shows that nothing goes past the frame.
    FillScreen('x', 0x07);
    DrawWindow(video, {.interior = {10, 10, 11, 11},
                       .style = static_cast<BoxStyle>(c.style),
                       .border = kYellow,
                       .background = kBlue});
    EXPECT_EQ(Row(9, 9, 12), c.top);
    EXPECT_EQ(Row(10, 9, 12), c.side);
    EXPECT_EQ(Row(11, 9, 12), c.side);
    EXPECT_EQ(Row(12, 9, 12), c.bottom);
    EXPECT_EQ(Row(13, 9, 12), "xxxx");
    EXPECT_EQ(screen.At(10, 10).attr, 0x1E);
  }
}

TEST_F(VideoFixture, EveryShadowKind) {
  // Interior rows 10..12, columns 20..30: frame rows 9..13, columns 19..31.
  struct Case {
    // A shadow is the frame moved one row down and two columns to the side. To the left that is
    // rows 10 to 14 and columns 17 to 29, to the right columns 21 to 33, and what the window
    // covers stays hidden.
    Shadow shadow;
    std::vector<std::pair<int, int>> shaded;  // cells that must be shadow
    std::vector<std::pair<int, int>> clear;   // cells next to them that must not be
    std::uint8_t attr;
    // True for the shade kind, which writes 0xB0 into its cells. The others keep the "x" that was
    // there and change its attribute alone.
    bool character;
  } cases[] = {
      {{ShadowKind::kBlackLeft},
       {{10, 17}, {13, 18}, {14, 17}, {14, 29}},
       {{9, 17}, {14, 30}, {10, 32}},
       0x00,
       false},
      {{ShadowKind::kGreyLeft},
       {{10, 17}, {13, 18}, {14, 17}, {14, 29}},
       {{9, 17}, {14, 30}, {10, 16}},
       0x08,
       false},
      {{ShadowKind::kGreyRight},
       {{10, 32}, {13, 33}, {14, 21}, {14, 33}},
       {{9, 32}, {14, 20}, {10, 34}, {14, 34}},
       0x08,
       false},
      {{ShadowKind::kShadeLeft, {kLightRed}},
       {{10, 17}, {13, 18}, {14, 17}, {14, 29}},
       {{9, 17}, {14, 30}, {10, 16}},
       12,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.shadow.kind));
    // 0x3F occurs in none of the shadows or window colours, so an untouched cell is recognised by
    // its attribute.
    FillScreen('x', 0x3F);
    DrawWindow(video, {.interior = {10, 20, 12, 30},
                       .border = kLightRed,
                       .background = kBlue,
                       .shadow = c.shadow});
    for (auto [r, col] : c.shaded) {
      SCOPED_TRACE(::testing::Message() << r << "," << col);
      EXPECT_EQ(screen.At(r, col).attr, c.attr);
      EXPECT_EQ(screen.At(r, col).ch, c.character ? 0xB0 : 'x');
    }
    for (auto [r, col] : c.clear) {
      SCOPED_TRACE(::testing::Message() << "clear " << r << "," << col);
      EXPECT_EQ(screen.At(r, col), (Cell{'x', 0x3F}));
    }
  }
}

TEST_F(VideoFixture, MenuWindowExplodesFrameByFrame) {
  DrawWindow(video, {.interior = {6, 15, 16, 65},
                     .title = " Dalwick Caller Flag Data Manager, Main Menu ",
                     .border = kLightRed,
                     .background = kBlue,
                     .titleColour = kBrightWhite,
                     .shadow = {ShadowKind::kShadeLeft, {kLightRed}},
                     .explode = true,
                     .explodeDelay = 1});
  // Row step 1, column step (5 + 51) / 11 = 5, from the centre (11, 40).
  const std::vector<std::array<int, 4>> expected = {
      {10, 35, 12, 45}, {9, 30, 13, 50}, {8, 25, 14, 55}, {7, 20, 15, 60}, {6, 15, 16, 65}};
  ASSERT_EQ(renderer.frames.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    const auto& f = renderer.frames[i];
    const auto [r1, c1, r2, c2] = expected[i];
    EXPECT_EQ(f.At(r1 - 1, c1 - 1).ch, 0xC9);
    EXPECT_EQ(f.At(r1 - 1, c2 + 1).ch, 0xBB);
    EXPECT_EQ(f.At(r2 + 1, c1 - 1).ch, 0xC8);
    EXPECT_EQ(f.At(r2 + 1, c2 + 1).ch, 0xBC);
    EXPECT_EQ(f.At(r1, c1 - 3).ch, 0xB0);  // every frame has its shadow
    EXPECT_EQ(f.At(r1, c1 - 3).attr, 12);
    int corners = 0;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) corners += f.At(r, c).ch == 0xC9;
    EXPECT_EQ(corners, 1);
  }
  EXPECT_EQ(screen.At(5, 14).attr, 0x1C);
  EXPECT_EQ(screen.At(5, 16).attr, 0x1F);  // the title in 15 on 1
  // Each frame waits RetraceDelay(1) (3.2 ms) and its frame pace.
  EXPECT_EQ(clock.slept.count(), 16 + 5 * kExplodeFramePace.count());
}

TEST_F(VideoFixture, ExplodeOfATallWindowStepsRowsFaster) {
  DrawWindow(video, {.interior = {2, 10, 21, 13},
                     .style = BoxStyle::kSingle,
                     .border = kLightGrey,
                     .explode = true});
  // W = 4 < H = 20: column step 1, row step (2 + 20) / 4 = 5; no delay units.
  ASSERT_GE(renderer.frames.size(), 2u);
  // From the centre (12, 12) the first step goes 5 rows and 1 column outwards, to interior corner
  // (7, 11), and the frame is one further out at (6, 10).
  EXPECT_EQ(renderer.frames[0].At(2 + 10 - 5 - 1, 10 + 2 - 1 - 1).ch, 0xDA);
  EXPECT_EQ(screen.At(1, 9).ch, 0xDA);
  EXPECT_EQ(screen.At(22, 14).ch, 0xD9);
}

TEST_F(VideoFixture, TypePrintShowsEachCharacterTypingThenFinal) {
  const Typing blueThenWhite{.delay = 0, .typing = {kLightBlue}, .final = {kBrightWhite}};
  TypePrint(video, "Hi", {16, 17}, blueThenWhite);
  ASSERT_EQ(renderer.frames.size(), 4u);
  EXPECT_EQ(renderer.frames[0].At(16, 17), (Cell{'H', 9}));
  EXPECT_EQ(renderer.frames[0].At(16, 18), (Cell{' ', 7}));
  EXPECT_EQ(renderer.frames[1].At(16, 17), (Cell{'H', 15}));
  EXPECT_EQ(renderer.frames[2].At(16, 18), (Cell{'i', 9}));
  EXPECT_EQ(screen.At(16, 18), (Cell{'i', 15}));
  EXPECT_EQ(clock.slept.count(), 0);
  TypePrint(video, "", {1, 1}, {.delay = 30, .typing = {kLightBlue}, .final = {kBrightWhite}});
  EXPECT_EQ(renderer.frames.size(), 4u);
  TypePrint(video, " x ", {1, 1},
            {.delay = 30,
             .typing = {kLightBlue},
             .final = {kBrightWhite}});  // not trimmed; 31 units a character
  EXPECT_EQ(Row(1, 1, 3), " x ");
  EXPECT_EQ(clock.slept.count(), 148);
}

TEST_F(VideoFixture, ClearAreaBlanksEveryCellOnceInShuffledOrder) {
  FillScreen('x', 0x1F);
  // For a single cell the neighbours on the left, on the right and above must stay as they were.
  ClearArea(video, {5, 5, 5, 5}, kAllBlack);
  EXPECT_EQ(screen.At(5, 5), (Cell{' ', 0}));
  EXPECT_EQ(screen.At(5, 4), (Cell{'x', 0x1F}));
  EXPECT_EQ(screen.At(5, 6), (Cell{'x', 0x1F}));
  EXPECT_EQ(screen.At(4, 5), (Cell{'x', 0x1F}));
  // The frames of the first clearing are dropped so that the indexes below start at 0.
  renderer.frames.clear();
  // Two by two: the shuffle swaps cell k with cell j + 1 for the values given.
  random.values = {3, 0, 0, 1};
  // Black on blue packs to 0x10, which differs from the old 0x1F, so the attribute shows which
  // cell each frame cleared. One cell goes per frame, hence four frames.
  ClearArea(video, {1, 1, 2, 2}, {kBlack, kBlue});
  ASSERT_EQ(renderer.frames.size(), 4u);
  // Cells (1,1) (1,2) (2,1) (2,2); swaps k1<->4, k2<->1, k3<->1, k4<->2.
  // Order after: start [a b c d] -> [d b c a] -> [b d c a] -> [c d b a] -> [c a b d].
  EXPECT_EQ(renderer.frames[0].At(2, 1).attr, 0x10);
  EXPECT_EQ(renderer.frames[0].At(1, 1).ch, 'x');
  EXPECT_EQ(renderer.frames[1].At(1, 1).attr, 0x10);
  EXPECT_EQ(renderer.frames[2].At(1, 2).attr, 0x10);
  EXPECT_EQ(renderer.frames[2].At(2, 2).ch, 'x');
  // Column 3 lies just outside the area and keeps its "x".
  EXPECT_EQ(Row(1, 1, 3), "  x");
  EXPECT_EQ(Row(2, 1, 3), "  x");
}

TEST_F(VideoFixture, ClearOfTheRecordAreaTakesItsDesignedTime) {
  FillScreen('x', 0x0F);
  // A seeded source gives a real shuffle of all the cells, where the scripted one would hand out
  // zeros.
  SeededRandom seeded(7);
  Video v(screen, clock, seeded);
  ClearArea(v, {1, 1, 11, 78}, kAllBlack);
  for (int r = 1; r <= 11; ++r) EXPECT_EQ(Row(r, 1, 79), std::string(78, ' ') + "x");
  // 11 rows of 78 columns are 858 cells with one frame each. At 3.2 ms a cell this comes to 2745.6
  // ms.
  EXPECT_EQ(renderer.frames.size(), 858u);
  EXPECT_NEAR(static_cast<double>(clock.slept.count()), 858 * 3.2, 1.0);
}

TEST_F(VideoFixture, FadeScreenMeltsEverythingToBlanksInTheAttribute) {
  // These cells are blank already but have another attribute, so the fade has to recolour them
  // too.
  FillScreen(' ', 0x1F);
  screen.Put(1, 1, Cell{'A', 0x4E});   // 65: 33 steps down
  screen.Put(2, 2, Cell{0x05, 0x4E});  // 27 steps up
  screen.Put(3, 3, Cell{0xDB, 0x0C});  // 187 steps down
  // Each pass moves a character one code towards the blank, 32. The cell with the longest way sets
  // the length: 0xDB is 219, so 219 - 32 = 187.
  const int passes = FadeScreen(video, kAllBlack);
  EXPECT_EQ(passes, 188);  // 187 moving passes, one finding all blank
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) ASSERT_EQ(screen.At(r, c), (Cell{' ', 0})) << r << "," << c;
  EXPECT_LT(clock.slept.count(), 1000);
  EXPECT_EQ(renderer.frames.size(), static_cast<size_t>(passes));
  // Half way the block has walked 94 codes down and kept its colour.
  EXPECT_EQ(renderer.frames[93].At(3, 3), (Cell{0xDB - 94, 0x0C}));
}

TEST_F(VideoFixture, FadeOfABlankScreenIsOnePassThatSetsTheAttribute) {
  // No character has to move, yet the one pass still sets light grey on blue, 0x17, in the last
  // cell.
  EXPECT_EQ(FadeScreen(video, {kLightGrey, kBlue}), 1);
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 0x17}));
}

TEST_F(VideoFixture, BigTextSetsOnlyTheDotsOfTheFont) {
  FillScreen('.', 0x07);
  platform::BigText(screen, "Da", {.row = 8, .col = 13, .attr = Colours{kLightRed}.Attribute()});
  for (int g = 0; g < 8; ++g) {
    for (int i = 0; i < 2; ++i) {
      // A glyph is eight bytes, one per row from the top, and its highest bit is the leftmost dot.
      const std::uint8_t bits = common::FontGlyph(std::uint8_t("Da"[i]))[g];
      for (int bit = 0; bit < 8; ++bit) {
        // Letters stand 8 columns apart, so "Da" takes rows 8 to 15 and columns 13 to 28.
        const Cell cell = screen.At(8 + g, 13 + 8 * i + bit);
        if (bits & (0x80 >> bit)) {
          ASSERT_EQ(cell, (Cell{0xDB, 12}));
        } else {
          // Dots that are not set leave the background alone and are not drawn as blanks.
          ASSERT_EQ(cell, (Cell{'.', 0x07}));
        }
      }
    }
  }
  // The rows right above and below the letters, 7 and 16, must be untouched.
  EXPECT_EQ(Row(7, 13, 28), std::string(16, '.'));
  EXPECT_EQ(Row(16, 13, 28), std::string(16, '.'));
  platform::BigText(screen, "I", {.attr = Colours{kYellow}.Attribute(), .fill = "*+"});
  EXPECT_NE(Row(1, 1, 8) + Row(2, 1, 8) + Row(3, 1, 8), std::string(24, '.'));
  // Of the two fill characters, just the first may appear in the top two rows.
  EXPECT_EQ((Row(1, 1, 8) + Row(2, 1, 8)).find_first_not_of(".*"), std::string::npos);
}

TEST(ProperCaseTest, FirstLetterOfEveryRunOfLetters) {
  struct Case {
    // Digits end a run, so "3rd" becomes "3Rd". The byte 0x81 is no ASCII letter either, so the
    // "b" after it starts a run. Its literal is split in the cases below because a hex escape
    // would otherwise take in the "be" that follows.
    std::string in, out;
  } cases[] = {
      {"o'NEIL-SMITH 3rd", "O'Neil-Smith 3Rd"},
      {"JOHN o'brien", "John O'Brien"},
      {"jOHN   smith", "John   Smith"},
      {"MCDONALD-JONES", "Mcdonald-Jones"},
      {"", ""},
      {"\x81"
       "ber caf\x82",
       "\x81"
       "Ber Caf\x82"},
  };
  // Taken by value, because ProperCase changes the string in place.
  for (auto c : cases) {
    SCOPED_TRACE(c.in);
    ProperCase(c.in);
    EXPECT_EQ(c.in, c.out);
  }
}

// The sysop types a key once the effect has run `after` (never, when zero).
class KeyAt : public KeyWatch {
 public:
  // Needs the same clock as the watched Video, since the moment of the key is measured in the time
  // the effect has slept.
  KeyAt(testing::FakeClock& clock, std::chrono::milliseconds after)
      : clock_(clock), after_(after) {}
  bool KeyWaiting() override { return after_.count() > 0 && clock_.slept >= after_; }
  void SleepUnlessKey(std::chrono::milliseconds duration) override {
    // A sleep that would run past the key ends on it: with the key at 20 ms and 15 ms slept, a
    // wait of 30 ms is cut to 5.
    if (after_.count() > 0) duration = std::min(duration, after_ - clock_.slept);
    clock_.Sleep(duration);
  }

 private:
  testing::FakeClock& clock_;
  std::chrono::milliseconds after_;
};

// Every effect, with a key typed part way and with none: the key leaves the
// effect's last screen at once; with no key it runs its whole time, as without
// a keyboard watched at all.
TEST_F(VideoFixture, AKeyFinishesEveryEffectAtOnceAndNoKeyChangesNothing) {
  using namespace std::chrono_literals;
  struct Case {
    const char* effect;
    std::function<void(Video&)> run;
    std::chrono::milliseconds wholeTime;
  } cases[] = {
      {"dissolve of the record area",
       [](Video& v) {
         ClearArea(v, {1, 1, 11, 78}, kAllBlack);
       },
       2745ms},
      {"the invalid-path line typed",
       [](Video& v) {
         TypePrint(v, "Invalid Input, Path Or File Not Found!", {8, 2},
                   {.delay = 30, .typing = {kLightRed}, .final = {kBrightWhite}});
       },
       1884ms},
      {"the notice held", [](Video& v) { v.Hold(2s); }, 2000ms},
      {"the fade", [](Video& v) { FadeScreen(v, kAllBlack); }, 395ms},
      {"the menu window's explode",
       [](Video& v) {
         DrawWindow(v, {.interior = {6, 15, 16, 65},
                        .title = " Main Menu ",
                        .border = kLightRed,
                        .background = kBlue,
                        .shadow = {ShadowKind::kShadeLeft, {kLightRed}},
                        .explode = true,
                        .explodeDelay = 1});
       },
       91ms},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.effect);
    // The screen the effect leaves when it runs whole, unwatched.
    FillScreen('x', 0x0F);
    testing::FakeClock plainClock;
    SeededRandom plainRandom(3);
    Video plain(screen, plainClock, plainRandom);
    c.run(plain);
    const CellScreen whole = screen;
    EXPECT_NEAR(plainClock.slept.count(), c.wholeTime.count(), 2);

    for (const auto key : {0ms, 20ms}) {
      SCOPED_TRACE(key.count());
      FillScreen('x', 0x0F);
      testing::FakeClock watchedClock;
      SeededRandom watchedRandom(3);
      Video watched(screen, watchedClock, watchedRandom);
      KeyAt keys(watchedClock, key);
      watched.WatchKeys(keys);
      c.run(watched);
      for (int r = 1; r <= CellScreen::kRows; ++r) ASSERT_EQ(screen.RowText(r), whole.RowText(r));
      for (int r = 1; r <= CellScreen::kRows; ++r) {
        for (int col = 1; col <= CellScreen::kCols; ++col) {
          ASSERT_EQ(screen.At(r, col), whole.At(r, col)) << r << "," << col;
        }
      }
      if (key.count() == 0) {
        EXPECT_EQ(watchedClock.slept, plainClock.slept);
      } else {
        EXPECT_LE(watchedClock.slept, std::min(key, plainClock.slept));
      }
    }
  }
}

// Keys looked at during an effect are kept, in order, for the next entry.
TEST(TypeAheadTest, KeysSeenDuringAnEffectComeFirstAndInOrder) {
  testing::FakeKeyboard keyboard;
  testing::FakeClock clock;
  // Waits on the fake clock, so the test takes no real time.
  testing::FakeWaiter waiter(clock);
  TypeAhead typeAhead(keyboard, waiter);
  EXPECT_FALSE(typeAhead.KeyWaiting());
  keyboard.Press("a");
  // Looking takes the key from the keyboard, so it has to be stored for ReadKey or it would be
  // lost to the next entry.
  EXPECT_TRUE(typeAhead.KeyWaiting());
  EXPECT_TRUE(typeAhead.KeyWaiting());  // looking again reads nothing more
  // "b" arrives behind the key already looked at. ReadKey has to hand out the stored "a" before it
  // turns to the keyboard again.
  keyboard.Press("b");
  EXPECT_EQ(typeAhead.ReadKey(), "a");
  EXPECT_EQ(typeAhead.ReadKey(), "b");
  // With both keys handed out, an empty string means that nothing is waiting.
  EXPECT_EQ(typeAhead.ReadKey(), "");
}

}  // namespace
}  // namespace dalwick::manager

// Whole visits with a scripted caller: the flag found and the answers to the
// question, the no-flag path, the flag file's faults, and the ways a visit ends.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <optional>

#include "tests/visit_fixture.h"

namespace dalwick::testing {
namespace {

// Plays a complete visit per case and checks what the caller saw, what the sysop's side recorded
// and what became of the drop file. Each script step waits for its prompt, searching only after
// the previous match, and then types its keys, so a repeated question needs its own step. When the
// script runs out the caller stays silent and the fake clock carries the visit to a time-out. The
// later tests follow the same pattern.
TEST_F(WholeVisit, AnswersToTheQuestion) {
  struct Case {
    const char* name;
    std::vector<Step> script;
    bool menu, farewell;
    int invalid;
  } cases[] = {
      {"Y goes to the menu", {{kPressEnter, "\r"}, {kQuestion, "Y"}, {kMenu, "Q"}}, true, true, 0},
      {"y works like Y", {{kPressEnter, "\r"}, {kQuestion, "y"}, {kMenu, "q"}}, true, true, 0},
      {"N says farewell", {{kPressEnter, "\r"}, {kQuestion, "N"}}, false, true, 0},
      {"Enter alone is invalid",
       {{kPressEnter, "\r"}, {kQuestion, "\r"}, {kQuestion, "x"}, {kQuestion, "n"}},
       false,
       true,
       2},
      {"no answer in 180 seconds says farewell", {{kPressEnter, "\r"}}, false, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new harness per case gives each visit its own temporary folder and makes it the current
    // directory; its destructor goes back to the fixture's folder.
    VisitHarness v;
    // Another caller's flag stands first, so the door has to step over a whole record to reach
    // John Smith's, and must not show its path.
    v.WriteFile("DALWICK.DAT",
                Flag("Mary Jones", "C:\\OTHER.ZIP") + Flag("John Smith", v.KeyPath()));
    EXPECT_EQ(v.Visit(c.script), 0);
    // Fewer steps than the script holds would mean that a prompt never came, and the checks below
    // would then prove little.
    EXPECT_EQ(v.StepsRun(), c.script.size());
    EXPECT_EQ(v.line.received.find("Dalwick Download Tagged Information Menu") != std::string::npos,
              c.menu);
    EXPECT_EQ(v.line.received.find("John" + std::string(", ") + kFarewell) != std::string::npos,
              c.farewell);
    EXPECT_EQ(v.CountReceived("Invalid Input!"), c.invalid);
    EXPECT_NE(v.line.received.find(v.KeyPath()), std::string::npos);
    EXPECT_EQ(v.line.received.find("OTHER.ZIP"), std::string::npos);
    EXPECT_TRUE(v.DoorSysRewritten());
    // The port is released at the end (and reopened in the idle windows meanwhile).
    EXPECT_FALSE(v.line.open);
    // The port may be opened several times in one visit, so the counts are compared with each
    // other and not with a fixed number.
    EXPECT_EQ(v.line.opens, v.line.closes);
    EXPECT_TRUE(v.runner.commandsRan.empty());
  }
}

TEST_F(WholeVisit, GreetsAndShowsTheBannerAndTheBbsLine) {
  // An empty flag file takes the no-flag path, which has a second pause to answer instead of the
  // question.
  WriteFile("DALWICK.DAT", "");
  clock.Set({1993, 12, 21, 19, 30, 0, 0});
  EXPECT_EQ(Visit({{kPressEnter, "\r"}, {kPressEnter, "\r"}}), 0);
  EXPECT_NE(line.received.find("Good Evening, John!  Welcome To....."), std::string::npos);
  EXPECT_NE(line.received.find("The Dalwick BBS's Private File Delivery System!"),
            std::string::npos);
  // The top edge of the banner's box in the PC character set: a corner, 65 horizontal strokes and
  // the other corner, 67 columns in all.
  EXPECT_NE(line.received.find("\xDA" + std::string(65, '\xC4') + "\xBF"), std::string::npos);
}

// A flag file that exists but holds no complete record for the caller is an ordinary visit: exit
// code 0, the drop file written back and no TOLVANE.ERR. In the incomplete case the name matches,
// but the record breaks off before its path line, so it does not count as a flag.
TEST_F(WholeVisit, NoFlagForTheCaller) {
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"someone else's flag", Flag("Mary Jones", "C:\\KEY.ZIP")},
      {"an empty flag file (every flag purged)", ""},
      {"the caller's record is incomplete at the end",
       Flag("Mary Jones", "C:\\KEY.ZIP") + std::string(79, '-') + "\r\nJohn Smith\r\nCreated\r\n"},
      {"flags with bare LF line ends, none for the caller", "-\nMary Jones\nc\nC:\\K.ZIP\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitHarness v;
    v.WriteFile("DALWICK.DAT", c.file);
    // The middle step types nothing. It moves the search past the "Tagged For" message, so the
    // last Enter can only answer the pause that follows it.
    EXPECT_EQ(v.Visit({{kPressEnter, "\r"}, {"Tagged For John Smith.", ""}, {kPressEnter, "\r"}}),
              0);
    EXPECT_EQ(v.StepsRun(), 3u);
    EXPECT_NE(v.line.received.find("Closing The Dalwick Door And Returning To The Dalwick BBS!"),
              std::string::npos);
    EXPECT_FALSE(v.Exists("TOLVANE.ERR"));
    EXPECT_TRUE(v.DoorSysRewritten());
  }
}

// A record is five lines: dashes, name, creation note, path and description. Mary Jones's
// description is empty here, and that blank line must still be counted or John Smith's record
// would be read one line out of step.
TEST_F(WholeVisit, BareLineFeedFlagFileFindsTheCaller) {
  WriteFile("DALWICK.DAT",
            "-\nMary Jones\nc\nC:\\OTHER.ZIP\n\n-\nJohn Smith\nc\n" + KeyPath() + "\nLF only\n");
  EXPECT_EQ(Visit({{kPressEnter, "\r"}, {kQuestion, "n"}}), 0);
  EXPECT_NE(line.received.find("LF only"), std::string::npos);
}

TEST_F(WholeVisit, ACallerWithoutANameGetsNoFlag) {
  doorSys_[9] = "";
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  EXPECT_EQ(Visit({{kPressEnter, "\r"}, {"Tagged For .", ""}, {kPressEnter, "\r"}}), 0);
  EXPECT_EQ(line.received.find(kQuestion), std::string::npos);
}

// Unlike an empty flag file, one that cannot be read ends the visit with a non-zero exit code. The
// sysop gets the error by message, on the screen and in TOLVANE.ERR, while the caller is not told
// anything about being tagged or not.
TEST_F(WholeVisit, MissingOrUnreadableFlagFileIsARunTimeError) {
  enum class Put { kNothing, kFolder, kPipe };
  struct Case {
    const char* name;
    Put put;
    const char* number;
    const char* text;
  } cases[] = {
      {"missing", Put::kNothing, "Tolvane: ERROR #  53  in Line", "File not found"},
      {"a folder in its place", Put::kFolder, "Tolvane: ERROR #  75  in Line",
       "Path/File access error"},
      // A pipe nobody writes held the door for ever, even after a hang-up.
      {"a pipe in its place", Put::kPipe, "Tolvane: ERROR #  54  in Line", "Bad File Mode"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitHarness v;
    // The relative name lands in v's folder, because constructing v made that folder the current
    // directory.
    if (c.put == Put::kFolder) std::filesystem::create_directory("DALWICK.DAT");
    if (c.put == Put::kPipe) {
      ASSERT_EQ(mkfifo("DALWICK.DAT", 0600), 0);
    }
    EXPECT_NE(v.Visit({{kPressEnter, "\r"}}), 0);
    // Takes the two digits out of the expected log text: "Tolvane: ERROR #" fills positions 0 to
    // 15, two blanks follow, and the number stands at 18 and 19.
    const std::string number = std::string(c.number).substr(18, 2);
    // Comparing the whole list also proves that the sysop gets this message once and no other.
    EXPECT_EQ(v.messages.lines, std::vector<std::string>{"dalwick: error " + number + " (" +
                                                         c.text + ") reading DALWICK.DAT in " +
                                                         std::filesystem::current_path().string()});
    EXPECT_NE(v.ReadFile("TOLVANE.ERR").find(c.number), std::string::npos);
    EXPECT_NE(v.screen.RowText(20).find(c.text), std::string::npos);
    EXPECT_EQ(v.line.received.find("Tagged For"), std::string::npos);
    // On this path DOOR.SYS keeps its inode, so it was not replaced, in contrast to the visits
    // that end in order.
    EXPECT_FALSE(v.DoorSysRewritten());
  }
}

// The third field of a step drops the carrier once its prompt has arrived. Wherever that happens
// the visit still ends in order, with exit code 0, the drop file written back and the port closed,
// but without a farewell and without starting a transfer.
TEST_F(WholeVisit, CarrierLostAtEachPrompt) {
  struct Case {
    const char* name;
    std::vector<Step> script;
  } cases[] = {
      {"at the first pause", {{kPressEnter, "", true}}},
      {"at the question", {{kPressEnter, "\r"}, {kQuestion, "", true}}},
      {"at the menu", {{kPressEnter, "\r"}, {kQuestion, "Y"}, {kMenu, "", true}}},
      {"before the transfer",
       {{kPressEnter, "\r"}, {kQuestion, "Y"}, {kMenu, "3"}, {kPressEnter, "", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitHarness v;
    v.WriteFile("DALWICK.DAT", Flag("John Smith", v.KeyPath()));
    EXPECT_EQ(v.Visit(c.script), 0);
    EXPECT_EQ(v.StepsRun(), c.script.size());
    EXPECT_EQ(v.line.received.find(kFarewell), std::string::npos);
    // The notice is for the sysop alone, so it must be missing from what was sent after the last
    // prompt and present on the screen's row 10.
    EXPECT_EQ(v.ReceivedSinceLastStep().find("Carrier lost"), std::string::npos);
    EXPECT_EQ(v.screen.RowText(10).substr(19, 16), "Carrier lost ...");
    EXPECT_TRUE(v.DoorSysRewritten());
    EXPECT_FALSE(v.line.open);
    EXPECT_TRUE(v.runner.commandsRan.empty());
    EXPECT_FALSE(v.Exists("DALWICK.LOG"));
  }
}

TEST_F(WholeVisit, PlainCallerGetsReadableLines) {
  // A caller without ANSI (DOOR.SYS "NG"): "Invalid Input!" comes without an
  // ANSI clear-to-end-of-line, and the menu's frame as rows with line breaks.
  doorSys_[19] = "NG";
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  std::string frameTop, frameSide;  // the sysop's screen while the menu waits
  // The frame is copied during the first wait at which the menu prompt has arrived, since the
  // screen goes on changing before Visit returns. The empty() test keeps later waits from
  // overwriting the copy.
  onEveryWait = [&] {
    if (frameTop.empty() && line.received.find(kMenu) != std::string::npos) {
      frameTop = screen.RowText(6).substr(1, 2);
      frameSide = screen.RowText(9).substr(77, 1);
    }
  };
  EXPECT_EQ(Visit({{kPressEnter, "\r"}, {kQuestion, "x"}, {kQuestion, "y"}, {kMenu, "Q"}}), 0);
  // No escape sequence after the terminal check at the start.
  EXPECT_EQ(line.received.find('\x1b', line.received.find(kPressEnter)), std::string::npos);

  // The expected text includes the echo of each typed key, and the refused "x" puts "Invalid
  // Input!" on a line of its own before the question is repeated in full.
  const std::string question = std::string("John, ") + kQuestion;
  const std::string invalid = question + "x\r\nInvalid Input!\r\n" + question + "y\r\n";
  EXPECT_NE(line.received.find(invalid), std::string::npos) << line.received;

  const std::string title = "  Dalwick Download Tagged Information Menu  ";
  std::string menu = "\x0C";
  // The top edge must be as wide as the rows below it: 14 strokes, a joint, the 44-character
  // title, a joint and 15 strokes make the same 75 columns between the corners.
  menu += " \xC9" + std::string(14, '\xCD') + "\xB5" + title + "\xC6" + std::string(15, '\xCD') +
          "\xBB\r\n";
  for (int row = 7; row <= 12; ++row) menu += " \xBA" + std::string(75, ' ') + "\xBA\r\n";
  menu += " \xC8" + std::string(75, '\xCD') + "\xBC\r\n";
  menu +=
      "<1>.......... Download Your Tagged File Using Xmodem.\r\n"
      "<2>.......... Download Your Tagged File Using Ymodem.\r\n"
      "<3>.......... Download Your Tagged File Using Zmodem.\r\n"
      "<Q>................ Quit This Menu And Return To BBS.\r\n"
      "John, Press < Q > To Quit, Or < 1 - 3 > To Proceed With Download: ";
  EXPECT_NE(line.received.find(question + "y\r\n" + menu), std::string::npos) << line.received;
  // The sysop's screen still shows the frame in its place.
  EXPECT_EQ(frameTop, "\xC9\xCD");
  // With one blank and the left edge before the 75 inner columns, the right edge falls at index 77
  // of the row.
  EXPECT_EQ(frameSide, "\xBA");
}

// Runs once for an ANSI caller and once for a plain one, because the caller's graphics setting
// must not take the colours off the sysop's own screen.
TEST_F(WholeVisit, CarrierLostKeepsItsColoursOnThePlainSysopScreen) {
  for (const char* graphics : {"GR", "NG"}) {
    SCOPED_TRACE(graphics);
    VisitHarness v;
    v.doorSys_[19] = graphics;
    v.WriteFile("DALWICK.DAT", Flag("John Smith", v.KeyPath()));
    EXPECT_EQ(v.Visit({{kPressEnter, "\r"}, {kQuestion, "", true}}), 0);
    EXPECT_EQ(v.screen.RowText(10).substr(19, 40), "Carrier lost ... Loading The Dalwick BBS");
    // One cell is sampled inside "Carrier" and one inside "Loading", as the two halves of the line
    // have different colours.
    EXPECT_EQ(v.screen.At(10, 20).attr, platform::Attribute(12, 0));
    EXPECT_EQ(v.screen.At(10, 40).attr, platform::Attribute(11, 0));
  }
}

TEST_F(WholeVisit, KeyboardTimeoutAfterFiveIdleMinutes) {
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  // With an empty script nobody types at all, so only the door's own idle limit can end the visit.
  EXPECT_EQ(Visit({}), 0);
  EXPECT_NE(line.received.find("Keyboard timeout after 5.0 minutes . . ."), std::string::npos);
  EXPECT_NE(line.received.find("Thank you for using Dalwick"), std::string::npos);
  EXPECT_NE(line.received.find("Please wait while The Dalwick BBS reloads."), std::string::npos);
  // The fake clock starts at 12:00:00. Comparing only hours and minutes leaves room for the
  // seconds spent on the closing messages.
  EXPECT_EQ(platform::TimeText(clock.Now()).substr(0, 5), "12:05");
  EXPECT_TRUE(DoorSysRewritten());
}

TEST_F(WholeVisit, TimeExpiredEndsTheVisit) {
  doorSys_[18] = "1";
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  EXPECT_EQ(Visit({}), 0);
  EXPECT_NE(line.received.find("Sorry, but your time has expired!"), std::string::npos);
  EXPECT_NE(line.received.find("Thank you for using Dalwick"), std::string::npos);
  EXPECT_EQ(line.received.find(kQuestion), std::string::npos);
  EXPECT_TRUE(DoorSysRewritten());
}

// Enter is refused first, and the step on "Invalid Input!" moves the search past that message so
// that "n" answers the repeated question.
TEST_F(WholeVisit, DropFileComesBackWithTheTimeLeft) {
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  // Ten minutes at the question, then "n".
  EXPECT_EQ(
      Visit({{kPressEnter, "\r"}, {kQuestion, "\r"}, {"Invalid Input!", ""}, {kQuestion, "n"}}), 0);
  const std::vector<std::string> lines = DoorSysLines();
  ASSERT_GE(lines.size(), 19u);
  EXPECT_EQ(lines[9], "John Smith");
  EXPECT_EQ(lines[18], "60");  // under a minute in the door
}

TEST_F(WholeVisit, ClockStepsAtTheQuestionChargeOnlyTheMinutesSpent) {
  // The caller spends two real minutes at the question and answers "n" (or
  // lets it time out); meanwhile the system clock is stepped. The time left on
  // the status line and in DOOR.SYS moves by the minutes really spent.
  struct Case {
    const char* name;
    int hour, minute;
    std::chrono::minutes step;
    bool answer;  // else the question times out after its 180 seconds
    // Expected minutes left out of the 60 in DOOR.SYS: 58 after two minutes at the question, 57
    // after its full 180 seconds.
    int left;
  } cases[] = {
      {"six minutes back", 12, 0, std::chrono::minutes(-6), true, 58},
      {"an hour forward", 12, 0, std::chrono::minutes(60), true, 58},
      {"across midnight", 23, 59, std::chrono::minutes(0), true, 58},
      {"back across midnight", 0, 1, std::chrono::minutes(-6), true, 58},
      {"six minutes back, no answer", 12, 0, std::chrono::minutes(-6), false, 57},
      {"an hour forward, no answer", 12, 0, std::chrono::minutes(60), false, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitHarness v;
    v.WriteFile("DALWICK.DAT", Flag("John Smith", v.KeyPath()));
    v.clock.Set({1993, 12, 21, c.hour, c.minute, 0, 0});
    std::optional<std::chrono::milliseconds> asked;
    // Runs at every wait of the door. The first time the question is on the line it notes the
    // monotonic time and then steps the wall clock, once only, because asked is set from then on.
    // The monotonic reading does not follow the step, so it measures the minutes really spent.
    v.onEveryWait = [&] {
      if (!asked && v.line.received.find(kQuestion) != std::string::npos) {
        asked = v.clock.Monotonic();
        v.clock.Step(c.step);
      }
      // Until the farewell appears this holds at each further wait, so the pending check stops a
      // second "n" from being typed while the first is still unread.
      if (c.answer && asked && v.clock.Monotonic() - *asked >= std::chrono::minutes(2) &&
          v.line.received.find(kFarewell) == std::string::npos && v.line.pending.empty()) {
        v.line.Type("n");
      }
    };
    EXPECT_EQ(v.Visit({{kPressEnter, "\r"}}), 0);
    ASSERT_TRUE(asked);
    EXPECT_NE(v.line.received.find(kFarewell), std::string::npos);
    // Charging the hour-forward step to the caller would use up all 60 minutes and end the visit
    // here.
    EXPECT_EQ(v.line.received.find("your time has expired"), std::string::npos);
    // The question's own time-out: 180 real seconds (and the farewell's second).
    if (!c.answer) {
      EXPECT_GE(v.clock.Monotonic() - *asked, std::chrono::seconds(180));
      EXPECT_LE(v.clock.Monotonic() - *asked, std::chrono::seconds(183));
    }
    const std::string left = std::to_string(c.left);
    // The number is right-aligned on the status line and ends at index 72: "58" is read from
    // indexes 71 and 72.
    EXPECT_EQ(v.screen.RowText(25).substr(73 - left.size(), left.size()), left);
    const std::vector<std::string> lines = v.DoorSysLines();
    ASSERT_GE(lines.size(), 19u);
    EXPECT_EQ(lines[18], left);
  }
}

// A step with an empty expect matches at the next wait, without needing new output. That is how a
// real answer follows an ignored key, since the question is not printed again. Steps with neither
// text nor keys just let a wait pass, so that a lone Esc or an unfinished sequence is given up
// before the next key arrives.
TEST_F(WholeVisit, CallerTerminalKeysAreNoAnswers) {
  // The caller's terminal keys at the question and at the menu are taken
  // whole and ignored: no "Invalid Input!", and the next real answer works.
  struct Case {
    const char* name;
    std::vector<Step> script;
    // Whether the visit reaches the menu; the lone Esc case answers "n" and so never does.
    bool menu;
  } cases[] = {
      {"Up then Down (VT100/xterm)",
       {{kPressEnter, "\r"}, {kQuestion, "\x1b[A\x1b[B"}, {"", "y"}, {kMenu, "Q"}},
       true},
      {"application cursor keys",
       {{kPressEnter, "\r"}, {kQuestion, "\x1bOA\x1bOD"}, {"", "y"}, {kMenu, "Q"}},
       true},
      {"PuTTY Home and F1",
       {{kPressEnter, "\r"}, {kQuestion, "\x1b[1~\x1b[11~"}, {"", "y"}, {kMenu, "Q"}},
       true},
      {"Linux console F1 and SyncTERM End",
       {{kPressEnter, "\r"}, {kQuestion, "\x1b[[A\x1b[K"}, {"", "y"}, {kMenu, "Q"}},
       true},
      {"a late cursor-position answer",
       {{kPressEnter, "\r"}, {kQuestion, "\x1b[24;80R"}, {"", "y"}, {kMenu, "Q"}},
       true},
      {"a sequence split across reads",
       {{kPressEnter, "\r"}, {kQuestion, "\x1b["}, {"", "A"}, {"", "y"}, {kMenu, "Q"}},
       true},
      {"a lone Esc",
       {{kPressEnter, "\r"}, {kQuestion, "\x1b"}, {"", ""}, {"", ""}, {"", "n"}},
       false},
      {"arrows at the menu",
       {{kPressEnter, "\r"}, {kQuestion, "y"}, {kMenu, "\x1b[A\x1b[D"}, {"", "Q"}},
       true},
      // A window title, a terminal's answers in control strings: never "2" for Ymodem.
      {"a window title (OSC) at the menu",
       {{kPressEnter, "\r"}, {kQuestion, "y"}, {kMenu, "\x1b]2;title\x1b\\"}, {"", "Q"}},
       true},
      {"OSC, DCS, APC, PM and SOS at the menu",
       {{kPressEnter, "\r"},
        {kQuestion, "y"},
        {kMenu, "\x1b]0;1 2 3\a\x1bP1$r2m\x1b\\\x1b_G3\x1b\\\x1b^1\x1b\\\x1bX2\x1b\\"},
        {"", "Q"}},
       true},
      {"a window title that never ends, then a key",
       {{kPressEnter, "\r"}, {kQuestion, "y"}, {kMenu, "\x1b]2;3 1 2"}, {"", ""}, {"", "Q"}},
       true},
      {"a 200-byte control sequence that never ends, then a key",
       {{kPressEnter, "\r"},
        {kQuestion, "\x1b[" + std::string(200, '1')},
        {"", ""},
        {"", "y"},
        {kMenu, "Q"}},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitHarness v;
    v.WriteFile("DALWICK.DAT", Flag("John Smith", v.KeyPath()));
    EXPECT_EQ(v.Visit(c.script), 0);
    EXPECT_EQ(v.StepsRun(), c.script.size());
    EXPECT_EQ(v.CountReceived("Invalid Input!"), 0);
    EXPECT_EQ(v.line.received.find(kMenu) != std::string::npos, c.menu);
    EXPECT_NE(v.line.received.find(kFarewell), std::string::npos);
    // One printing of the question shows that the sequence was swallowed silently and not treated
    // as a refused answer.
    EXPECT_EQ(v.CountReceived(kQuestion), 1);
    // Several sequences carry the digits 1 to 3, which are menu choices. A digit leaking out of
    // one would start a download.
    EXPECT_TRUE(v.runner.commandsRan.empty()) << "no transfer started";
  }
}

TEST_F(WholeVisit, NulBytesNeverDelayTheNextKey) {
  // 200 NULs then "y": the question is answered at once, not timed out.
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  std::optional<std::chrono::milliseconds> asked, menu;
  // Both times are taken at the first wait that finds the text, so their difference is the fake
  // time between question and menu.
  onEveryWait = [&] {
    if (!asked && line.received.find(kQuestion) != std::string::npos) asked = clock.Monotonic();
    if (!menu && line.received.find(kMenu) != std::string::npos) menu = clock.Monotonic();
  };
  // The NULs are built by count, because a string literal converted to std::string would end at
  // the first one.
  EXPECT_EQ(Visit({{kPressEnter, "\r"}, {kQuestion, std::string(200, '\0') + "y"}, {kMenu, "Q"}}),
            0);
  ASSERT_TRUE(asked && menu);
  // The bound also catches a small cost per byte: 10 ms for each of the 200 NULs would already
  // reach two seconds.
  EXPECT_LT(*menu - *asked, std::chrono::seconds(2));
  EXPECT_EQ(CountReceived("Invalid Input!"), 0);
}

// Calls RunVisit directly, because the harness's Visit would write a DOOR.SYS first and the last
// file check could not hold.
TEST_F(WholeVisit, LocalSessionNeedsNoDropFile) {
  commandLine = "LOCAL";
  // The local user is looked up in the flag file like a caller, under the name SysOp.
  WriteFile("DALWICK.DAT", Flag("SysOp", KeyPath()));
  // There is no script here, so both answers are put into the sysop's keyboard before the visit
  // starts.
  waiter.onWait = nullptr;
  keyboard.Press("\r");
  keyboard.Press("n");
  session::SessionContext ctx{console, files, env, commandLine};
  door::DoorParts parts{runner, "dsz"};
  EXPECT_EQ(door::RunVisit(ctx, parts).exitCode, 0);
  // Nothing may reach the caller's line in a local session, and the port is not even opened.
  EXPECT_TRUE(line.received.empty());
  EXPECT_EQ(line.opens, 0);
  EXPECT_FALSE(Exists("DOOR.SYS"));
  bool returning = false;
  // The closing notice may stand on any of rows 1 to 23; the bottom two rows are left out, row 25
  // being the status line.
  for (int row = 1; row <= 23; ++row)
    returning |= screen.RowText(row).find("Returning you to DOS") != std::string::npos;
  EXPECT_TRUE(returning);
}

}  // namespace
}  // namespace dalwick::testing

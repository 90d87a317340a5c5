// Whole visits at the download menu: every key, the DSZ command line, the
// delivery log written only for deliveries, the missing file, and the line
// emptied of what the receiver left behind.
#include <gtest/gtest.h>

#include "platform/process/transfer_progress.h"
#include "tests/visit_fixture.h"

namespace dalwick::testing {
namespace {

// Into the menu, then `steps`, then "Q" at the menu.
std::vector<Step> AtMenu(std::vector<Step> steps) {
  // The two opening steps get past the greeting and accept the flag. The steps passed in must end
  // where the menu prompt comes up again, or the closing Q has nothing to answer; that is why a
  // transfer key is followed by an Enter step.
  std::vector<Step> script = {{kPressEnter, "\r"}, {kQuestion, "Y"}};
  script.insert(script.end(), steps.begin(), steps.end());
  script.push_back({kMenu, "Q"});
  return script;
}

// The time must be eight characters wide, as in 12:00:00, because the caller compares only the
// length of the result.
std::string LogLine(const std::string& path, const std::string& time) {
  return "John Smith Downloaded " + path + " On 12-21-1993 At " + time + ".\r\n";
}

TEST_F(WholeVisit, EachProtocolKeyRunsDszAndLogsTheDelivery) {
  struct Case {
    std::string key, word;
  } cases[] = {{"1", "sx"}, {"2", "sb"}, {"3", "sz"}};
  // Each key gets its own harness, so the log, the commands and the received text start empty.
  // With a shared one the counts below would add up from key to key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    VisitHarness v;
    v.WriteFile("DALWICK.DAT", Flag("John Smith", v.KeyPath()));
    EXPECT_EQ(v.Visit(AtMenu({{kMenu, c.key},
                              {"Preparing To Send " + v.KeyPath() + " Now!", ""},
                              {kPressEnter, "\r"}})),
              0);
    ASSERT_EQ(v.runner.commandsRan.size(), 1u);
    EXPECT_EQ(v.runner.commandsRan[0],
              (std::vector<std::string>{"dsz", "port", "1", c.word, v.KeyPath()}));
    // The time of day is not pinned: the text is compared up to " At ", and then only the closing
    // period and CR LF are checked.
    const std::string log = v.ReadFile("DALWICK.LOG");
    EXPECT_EQ(log.substr(0, log.find(" At ")),
              "John Smith Downloaded " + v.KeyPath() + " On 12-21-1993");
    EXPECT_EQ(log.substr(log.size() - 3), ".\r\n");
    EXPECT_NE(v.line.received.find(kFarewell), std::string::npos);
    // Two menus: one that takes the protocol key and one drawn again after the transfer, where Q
    // is read.
    EXPECT_EQ(v.CountReceived("Dalwick Download Tagged Information Menu"), 2);
    // A delivery keeps the design's bytes: no cancel, no word of a failure.
    EXPECT_EQ(v.CountReceived(std::string(platform::kCancelReceiver)), 0);
    EXPECT_EQ(v.CountReceived("Not Completed"), 0);
    EXPECT_TRUE(v.DoorSysRewritten());
  }
}

TEST_F(WholeVisit, PathReachesTheDriverAsOneWordWhateverItHolds) {
  const std::string odd = "-rf ; $(touch PWNED) 'a b'.ZIP";
  WriteFile(odd, "odd file");
  // Cutting 7 characters, the length of KEY.ZIP, leaves the directory with its slash, so the flag
  // names the odd file by its full path.
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath().substr(0, KeyPath().size() - 7) + odd));
  EXPECT_EQ(Visit(AtMenu({{kMenu, "3"}, {kPressEnter, "\r"}})), 0);
  ASSERT_EQ(runner.commandsRan.size(), 1u);
  // Exactly five words shows that the blanks, quotes and semicolon did not split the path. PWNED
  // would turn up if a shell had expanded the $(...) part.
  ASSERT_EQ(runner.commandsRan[0].size(), 5u);
  EXPECT_EQ(runner.commandsRan[0][4], KeyPath().substr(0, KeyPath().size() - 7) + odd);
  EXPECT_FALSE(Exists("PWNED"));
}

TEST_F(WholeVisit, OtherKeysAtTheMenu) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int invalid;
  } cases[] = {
      {"4, X and a blank are invalid, with a beep",
       {{kMenu, "4"}, {"Invalid Input!", ""}, {kMenu, "X"}, {kMenu, " "}},
       3},
      {"Enter alone asks again and shows nothing", {{kMenu, "\r"}}, 0},
      {"an invalid key, then a transfer", {{kMenu, "9"}, {kMenu, "1"}, {kPressEnter, "\r"}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VisitHarness v;
    v.WriteFile("DALWICK.DAT", Flag("John Smith", v.KeyPath()));
    EXPECT_EQ(v.Visit(AtMenu(c.steps)), 0);
    // The message is 14 characters and the padding 65, 79 in all, one short of an 80-column row;
    // the beep comes after the blanks. Matching the whole string ties each beep to its message.
    EXPECT_EQ(v.CountReceived("Invalid Input!" + std::string(65, ' ') + "\x07"), c.invalid);
    EXPECT_NE(v.line.received.find(kFarewell), std::string::npos);
  }
}

TEST_F(WholeVisit, LowerCaseQQuitsWithTheFarewell) {
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  // The script is written out here because AtMenu would add a capital Q of its own.
  EXPECT_EQ(Visit({{kPressEnter, "\r"}, {kQuestion, "Y"}, {kMenu, "q"}}), 0);
  EXPECT_NE(line.received.find("John, " + std::string(kFarewell)), std::string::npos);
  EXPECT_TRUE(runner.commandsRan.empty());
  EXPECT_FALSE(Exists("DALWICK.LOG"));
}

TEST_F(WholeVisit, NoAnswerAtTheMenuEndsWithoutFarewell) {
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  // The script stops with the menu showing and no key sent. The visit still exits with 0 and
  // writes DOOR.SYS back; finding the menu text proves that it got that far before ending without
  // the farewell.
  EXPECT_EQ(Visit({{kPressEnter, "\r"}, {kQuestion, "Y"}}), 0);
  EXPECT_EQ(line.received.find(kFarewell), std::string::npos);
  EXPECT_NE(line.received.find(kMenu), std::string::npos);
  EXPECT_TRUE(DoorSysRewritten());
}

TEST_F(WholeVisit, MissingFlaggedFileLogsNothing) {
  WriteFile("DALWICK.DAT", Flag("John Smith", "C:\\REG\\GONE.ZIP"));
  std::vector<Step> steps;
  // All three keys are tried in one visit, since the menu returns after each miss. That gives
  // three messages and three cancels, and no driver is started.
  for (const char* key : {"1", "2", "3"}) {
    steps.push_back({kMenu, key});
    steps.push_back({"The File To Send Was Not Found!", ""});
    steps.push_back({kPressEnter, "\r"});
  }
  EXPECT_EQ(Visit(AtMenu(steps)), 0);
  EXPECT_EQ(CountReceived("The File To Send Was Not Found!"), 3);
  // A receiver the caller started for it gives up.
  EXPECT_EQ(CountReceived(std::string(platform::kCancelReceiver)), 3);
  EXPECT_TRUE(runner.commandsRan.empty());
  EXPECT_FALSE(Exists("DALWICK.LOG"));
  EXPECT_NE(line.received.find(kFarewell), std::string::npos);
}

TEST_F(WholeVisit, OnlyDeliveriesAreLogged) {
  // Zmodem aborted, then Xmodem delivered: one line, for the Xmodem run.
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  // One status per run, taken from the front: 1 for the Zmodem run, 0 for the Xmodem run. The list
  // needs an entry for each transfer in the script, as front() on an empty vector is undefined.
  std::vector<int> statuses = {1, 0};
  runner.onRun = [&](const std::vector<std::string>&) {
    const int status = statuses.front();
    statuses.erase(statuses.begin());
    return status;
  };
  EXPECT_EQ(Visit(AtMenu({{kMenu, "3"}, {kPressEnter, "\r"}, {kMenu, "1"}, {kPressEnter, "\r"}})),
            0);
  EXPECT_EQ(runner.commandsRan.size(), 2u);
  const std::string log = ReadFile("DALWICK.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
  EXPECT_EQ(log.find("Downloaded"), log.rfind("Downloaded"));
  // The aborted run is told under the menu that follows it, and only there.
  EXPECT_EQ(CountReceived("The Transfer Was Not Completed."), 1);
  EXPECT_EQ(CountReceived(std::string(platform::kCancelReceiver)), 1);
  // The search runs backwards from the message to a menu title. If no title came before it, rfind
  // would give npos, the largest size_t, and the comparison would fail.
  const std::size_t told = line.received.find("The Transfer Was Not Completed.");
  EXPECT_LT(line.received.rfind("Dalwick Download Tagged Information Menu", told),
            line.received.find("Preparing To Send", told));
}

TEST_F(WholeVisit, TwoDeliveriesWriteTwoLines) {
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  EXPECT_EQ(Visit(AtMenu({{kMenu, "3"}, {kPressEnter, "\r"}, {kMenu, "2"}, {kPressEnter, "\r"}})),
            0);
  const std::string log = ReadFile("DALWICK.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);
  // Only the length is compared, because the log holds the real time of the run and not 12:00:00.
  EXPECT_EQ(log.substr(0, log.find('\n') + 1).size(), LogLine(KeyPath(), "12:00:00").size());
}

TEST_F(WholeVisit, AMissingDriverLogsNothingAndTheMenuReturns) {
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  // The runner reports -1 in place of an exit status. The door treats it like a failed transfer:
  // one cancel, no log line, and the menu again.
  runner.exitStatus = -1;
  EXPECT_EQ(Visit(AtMenu({{kMenu, "3"}, {kPressEnter, "\r"}})), 0);
  EXPECT_FALSE(Exists("DALWICK.LOG"));
  EXPECT_EQ(CountReceived("Dalwick Download Tagged Information Menu"), 2);
  EXPECT_EQ(CountReceived(std::string(platform::kCancelReceiver)), 1);
}

TEST_F(WholeVisit, WhatTheReceiverLeftOnTheLineIsNotReadAsKeys) {
  // An aborted Zmodem receive leaves its cancel and header bytes behind.
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  runner.onRun = [this](const std::vector<std::string>&) {
    // The literal is split after \x18 because a hex escape takes in every hex digit that follows,
    // and B01 would become part of it. The final 1 and Enter would start a second transfer if read
    // at the menu, which the count of one command rules out.
    line.Type(
        "**\x18"
        "B0100000023be50\r\x18\x18\x18\x18\x18\b\b\b\b\b1\r");
    return 1;
  };
  EXPECT_EQ(Visit(AtMenu({{kMenu, "3"}, {kPressEnter, "\r"}})), 0);
  EXPECT_GE(line.flushes, 1);
  EXPECT_EQ(runner.commandsRan.size(), 1u);
  EXPECT_EQ(CountReceived("Invalid Input!"), 0);
  EXPECT_FALSE(Exists("DALWICK.LOG"));
}

// After a failed transfer and after a delivery (whose quiet wait is shorter).
TEST_F(WholeVisit, LeftoversArrivingAfterTheDriverEndedAreDiscardedToo) {
  for (int status : {1, 0}) {
    SCOPED_TRACE(status);
    VisitHarness v;
    v.WriteFile("DALWICK.DAT", Flag("John Smith", v.KeyPath()));
    // Zero until the driver runs, so the waits before the transfer type nothing.
    int lateWaits = 0;
    v.runner.onRun = [&](const std::vector<std::string>&) {
      lateWaits = 3;  // the receiver's last bytes trickle in over three waits
      return status;
    };
    v.onEveryWait = [&] {
      // The count goes 3, 2, 1, 0, with one burst typed at each of three waits and none after.
      // Each burst ends in 1, a valid menu key, so a byte that slipped through would show up as a
      // second command.
      if (lateWaits > 0 && lateWaits-- > 0)
        v.line.Type(
            "**\x18"
            "B0100000023be50\r\x18\x18\b\b1");
    };
    EXPECT_EQ(v.Visit(AtMenu({{kMenu, "3"}, {kPressEnter, "\r"}})), 0);
    EXPECT_EQ(v.runner.commandsRan.size(), 1u);
    EXPECT_EQ(v.CountReceived("Invalid Input!"), 0);
    EXPECT_EQ(v.Exists("DALWICK.LOG"), status == 0);
  }
}

TEST_F(WholeVisit, FullDiskAtTheLogIsDiskFull) {
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  // Opening /dev/full succeeds and writing to it fails with "no space left", so the error comes
  // from the write and not from the open.
  std::filesystem::create_symlink("/dev/full", "DALWICK.LOG");
  EXPECT_NE(Visit(AtMenu({{kMenu, "3"}, {kPressEnter, "\r"}})), 0);
  EXPECT_NE(ReadFile("TOLVANE.ERR").find("Tolvane: ERROR #  61  in Line"), std::string::npos);
  EXPECT_NE(screen.RowText(20).find("Disk Full"), std::string::npos);
  // The run-time error ends the visit before the drop file is written back.
  EXPECT_FALSE(DoorSysRewritten());
}

TEST_F(WholeVisit, UnwritableLogIsARunTimeError) {
  WriteFile("DALWICK.DAT", Flag("John Smith", KeyPath()));
  // A directory under the log's name makes the open itself fail, even for root, whom permission
  // bits would not stop. The error number is left open here.
  std::filesystem::create_directory("DALWICK.LOG");
  EXPECT_NE(Visit(AtMenu({{kMenu, "3"}, {kPressEnter, "\r"}})), 0);
  EXPECT_NE(ReadFile("TOLVANE.ERR").find("Tolvane: ERROR # "), std::string::npos);
}

}  // namespace
}  // namespace dalwick::testing

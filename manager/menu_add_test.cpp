// The title, the main menu and the add dialogue, run on fakes against real files.
#include <gtest/gtest.h>

#include <regex>

#include <sys/stat.h>

#include "manager/add_flag.h"
#include "manager/log_view.h"
#include "manager/manager_fixture.h"
#include "manager/menu.h"

namespace dalwick::manager {
namespace {

namespace fs = std::filesystem;

// Drives the title, the menu, the log viewer and the add dialogue with scripted lines against real
// files in the fixture's temporary folder. The keyboard keeps a copy of the screen for each line
// asked for, so prompt 0 is the first entry of a run, prompt 1 the second, and the tests count
// through the dialogue that way. Text that comes and goes without an entry, such as a notice, is
// looked up in the row watcher instead. Results are then read back from the flag file itself.
class MenuAndAdd : public ManagerFixture {
 protected:
  // The screen at prompt `prompt` holds `text` from (row, col).
  bool Shows(size_t prompt, int row, int col, std::string_view text) const {
    // Rows and columns count from 1, but substr counts from 0. A prompt that never came makes the
    // at() in PromptRow throw, which fails the test.
    return PromptRow(prompt, row).substr(size_t(col - 1), text.size()) == text;
  }
  // The base must go first, since it creates root_ and maps drive C to it.
  void SetUp() override {
    ManagerFixture::SetUp();
    fs::create_directories(root_ / "REG");
    Write(root_ / "REG" / "TAMSEL.ARJ", "key");
  }
};

TEST_F(MenuAndAdd, TitleThenMenuWithItsTextsAndColours) {
  // The first empty line ends the title's pause and the second quits the menu.
  ASSERT_TRUE(Run({"", ""}, RunManager));
  // Title, at its pause.
  EXPECT_NE(PromptRow(0, 8).find('\xDB'), std::string::npos);
  EXPECT_EQ(PromptRow(0, 16).substr(16, 47), "Add A Caller Flag And Send Them A Special File!");
  EXPECT_EQ(PromptRow(0, 20).substr(24, 27), "Press Any Key To Continue! ");
  const auto& title = keyboard_.promptScreens[0];
  // White is the final colour of the typed slogan, so the effect has finished by the time of the
  // pause.
  EXPECT_EQ(title.At(16, 17).attr, 15);
  EXPECT_EQ(title.At(20, 25).attr, 13);
  // The menu, at its entry.
  const auto& menu = keyboard_.promptScreens[1];
  // The frame lies one cell outside the interior, which starts at row 6, column 15.
  EXPECT_TRUE(Shows(1, 5, 14, "\xC9[ Dalwick Caller Flag Data Manager, Main Menu ]\xCD"));
  const char* items[] = {
      "< A >  Add A Caller Flag To Send File To.", "< P >  Purge Old Caller Flags.",
      "< R >  Review Caller Flags Already Set.",   "< S >  Search For A Particular Caller Flag.",
      "< L >  Look At The Delivery Log.",          "< Q >  Press The Enter Key To Quit."};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(items[i]);
    EXPECT_EQ(PromptRow(1, 7 + 2 * i).substr(16, std::string(items[i]).size()), items[i]);
    // 0x1F is white, 15, on blue, 1 times 16.
    EXPECT_EQ(menu.At(7 + 2 * i, 17).attr, 0x1F);
  }
  EXPECT_EQ(menu.CursorRow(), 17);
  // The window grew by two rows for the log's line: frame, shadow, nothing over row 21.
  EXPECT_EQ(menu.At(19, 14).ch, 0xC8);
  EXPECT_EQ(menu.At(19, 66).ch, 0xBC);
  // The shadow sits one row below the frame and reaches two columns to its left, so it begins in
  // column 12.
  EXPECT_EQ(menu.At(20, 12).ch, 0xB0);
  EXPECT_EQ(PromptRow(1, 21), std::string(80, ' '));
  EXPECT_EQ(menu.CursorCol(), 53);
  EXPECT_EQ(menu.At(6, 12).ch, 0xB0);  // the shadow
  // The end: all faded.
  EXPECT_EQ(screen_.RowText(7), std::string(80, ' '));
  EXPECT_EQ(screen_.At(7, 17).attr, 0);
}

TEST_F(MenuAndAdd, ChoicesThatEndTheProgramAndChoicesThatRunAnOperation) {
  // The last case trims to "a b", which is still not "A". Each entry must return after a single
  // prompt.
  for (std::string choice : {"", "q", "Q", "AB", "x", " a b "}) {
    SCOPED_TRACE("[" + choice + "]");
    keyboard_.promptScreens.clear();
    EXPECT_TRUE(Run({choice}, ManagerMenu));
    EXPECT_EQ(keyboard_.promptScreens.size(), 1u);
  }
  struct Case {
    std::string choice, shows;
  } runs[] = {{"a", "Enter Caller's Name"},
              {" A ", "Enter Caller's Name"},
              {"s", "Enter Name To Search For"},
              {"S", "Enter Name To Search For"}};
  for (const auto& c : runs) {
    SCOPED_TRACE(c.choice);
    keyboard_.promptScreens.clear();
    // Run gives false because the script is used up at the operation's first entry and the waiter
    // then throws ProgramExit. That unanswered screen is still kept, as prompt 1.
    EXPECT_FALSE(Run({c.choice}, ManagerMenu));  // the script ends inside the operation
    EXPECT_TRUE(PromptShows(1, c.shows));
  }
  for (std::string choice : {"r", "P"}) {
    SCOPED_TRACE(choice);
    // Without this the notice seen in the previous round would satisfy the check.
    watcher_.Clear();
    fs::remove(Dat());                             // the adds above created it
    // The notice takes no scripted line. If it did, "q" would be gone and the menu would run out
    // of script.
    EXPECT_TRUE(Run({choice, "q"}, ManagerMenu));  // no flag file: a notice, the menu again
    EXPECT_TRUE(watcher_.Seen("DALWICK.DAT Was Not Found Or Cannot Be Read!"));
    EXPECT_TRUE(PromptShows(1, "Main Menu"));
  }
}

TEST_F(MenuAndAdd, TheDeliveryLogPageByPageWithLongLinesWrapped) {
  // No log yet: a notice and the menu.
  EXPECT_TRUE(Run({"l", "q"}, ManagerMenu));
  EXPECT_TRUE(watcher_.Seen(kNoDeliveriesText));
  EXPECT_TRUE(PromptShows(1, "Main Menu"));

  // Lines of 110 characters, as a Linux path makes them: two rows each, ten lines a page.
  std::string log;
  const auto line = [](int i) {
    std::string text = "Caller " + std::to_string(i) + " Downloaded /srv/bbs/files/registered/" +
                       std::string(40, 'k') + ".zip On 03-07-1994 At 21:05:33.";
    return text;
  };
  for (int i = 1; i <= 25; ++i) log += line(i) + "\r\n";
  Write(root_ / "DALWICK.LOG", log);
  ASSERT_TRUE(Run({"L", "", "", "", "q"}, ManagerMenu));
  ASSERT_EQ(keyboard_.promptScreens.size(), 5u);
  EXPECT_EQ(PromptRow(1, 1).substr(1, 25), "Deliveries In DALWICK.LOG");
  EXPECT_EQ(PromptRow(1, 3), " " + line(1).substr(0, 78) + " ");
  // The rest of the line, its date and time, on the row below.
  EXPECT_EQ(PromptRow(1, 4).substr(0, 1 + line(1).size() - 78), " " + line(1).substr(78));
  EXPECT_NE(PromptRow(1, 4).find("03-07-1994 At 21:05:33."), std::string::npos);
  EXPECT_EQ(PromptRow(1, 5).substr(0, 10), " Caller 2 ");
  EXPECT_EQ(PromptRow(1, 21).substr(0, 11), " Caller 10 ");
  EXPECT_EQ(PromptRow(1, 24).substr(1, 38), "Press Enter For More Or <Q> To Quit!: ");
  EXPECT_EQ(PromptRow(2, 3).substr(0, 11), " Caller 11 ");
  EXPECT_EQ(PromptRow(3, 3).substr(0, 11), " Caller 21 ");
  EXPECT_NE(PromptRow(3, 12).find("21:05:33."), std::string::npos);  // line 25's end
  EXPECT_EQ(PromptRow(3, 13), std::string(80, ' '));
  EXPECT_TRUE(PromptShows(3, "Last Delivery Shown! Press Enter:"));
  EXPECT_TRUE(PromptShows(4, "Main Menu"));
  // Q on the first page goes back to the menu at once.
  ASSERT_TRUE(Run({"l", "q", "q"}, ManagerMenu));
  EXPECT_EQ(keyboard_.promptScreens.size(), 3u);
  EXPECT_TRUE(PromptShows(2, "Main Menu"));
  // The logs rotated from it come first, oldest first.
  Write(root_ / "DALWICK.LOG.1", "the older line\r\n");
  Write(root_ / "DALWICK.LOG.2", "the oldest line\r\n");
  ASSERT_TRUE(Run({"l", "q", "q"}, ManagerMenu));
  EXPECT_EQ(PromptRow(1, 3).substr(0, 16), " the oldest line");
  EXPECT_EQ(PromptRow(1, 4).substr(0, 15), " the older line");
  EXPECT_EQ(PromptRow(1, 5).substr(0, 10), " Caller 1 ");
}

TEST_F(MenuAndAdd, AddedFlagIsFiveCrLfLinesWithThePathInUpperCase) {
  ASSERT_TRUE(
      Run({"  jOHN   smith  ", "c:\\reg\\tamsel.arj", "  here's your KEY  ", "y"}, AddFlag));
  const std::string data = Read(Dat());
  // The clock starts at 21:05:33 and may move on before the flag is stamped, so the last minute
  // digit and the seconds are left open.
  const std::regex expected(
      std::string(79, '-') +
      "\r\nJohn   Smith\r\nFlag Was Created On: 12-21-1993 At: "
      "21:0\\d:\\d\\d\\.\r\nC:\\\\REG\\\\TAMSEL\\.ARJ\r\nHere'S Your Key\r\n");
  EXPECT_TRUE(std::regex_match(data, expected)) << data;

  // The name window, the path window, the found line, the comment window.
  EXPECT_TRUE(Shows(0, 1, 3, "\xC9[ Enter Caller's Name ]\xCD"));
  EXPECT_EQ(PromptRow(1, 4),
            "Enter The Complete Path And Filename You Wish To Send To This Caller." +
                std::string(11, ' '));
  EXPECT_EQ(PromptRow(1, 5).substr(0, 21), "IE: C:\\REG\\TAMSEL.ARJ");
  EXPECT_TRUE(PromptShows(1, "[ Enter The Path/Filename You Wish To Send ]"));
  EXPECT_TRUE(Shows(2, 13, 1, "  File Found............ "));
  // The 3 is the size of "key". DOS file times count in steps of two seconds, hence the even last
  // digit.
  EXPECT_TRUE(std::regex_match(PromptRow(2, 14),
                               std::regex("  TAMSEL\\.ARJ    3    \\d\\d:\\d\\d:\\d[02468] *")))
      << PromptRow(2, 14);
  EXPECT_TRUE(PromptShows(2, "[ Enter Comment You Wish To Add To This Flag]"));
  // The confirmation screen.
  EXPECT_EQ(PromptRow(3, 2).substr(0, 28), "Caller Flag Information.....");
  EXPECT_EQ(PromptRow(3, 4).substr(0, 33), "Caller Flagged Name: John   Smith");
  EXPECT_TRUE(std::regex_match(
      PromptRow(3, 5), std::regex("Flag Was Created On: 12-21-1993 At: 21:0\\d:\\d\\d\\. *")));
  EXPECT_EQ(PromptRow(3, 6).substr(0, 38), "Name Of File & Path: C:\\REG\\TAMSEL.ARJ");
  // The confirmation still shows the blanks typed around the comment, though the saved line has
  // lost them.
  EXPECT_EQ(PromptRow(3, 7).substr(0, 40), "Your Comments Added:   Here'S Your Key  ");
  EXPECT_EQ(PromptRow(3, 9).substr(0, 29), "Is The Above Correct? <Y/n>: ");
  const auto& confirm = keyboard_.promptScreens[3];
  EXPECT_EQ(confirm.At(2, 1).attr, 14);
  EXPECT_EQ(confirm.At(4, 1).attr, 15);
  EXPECT_EQ(confirm.At(6, 1).attr, 10);
  EXPECT_EQ(confirm.At(7, 1).attr, 13);
}

TEST_F(MenuAndAdd, AnswersOtherThanYWriteNothing) {
  // Only a lone "Y" in either case, with or without blanks around it, saves the flag, so even
  // "yes" counts as a refusal.
  for (std::string answer : {"n", "", "yes", "N"}) {
    SCOPED_TRACE("[" + answer + "]");
    fs::remove(Dat());
    ASSERT_TRUE(Run({"John Smith", "C:\\REG\\TAMSEL.ARJ", "", answer}, AddFlag));
    ASSERT_TRUE(fs::exists(Dat()));  // opened before anything was asked
    EXPECT_EQ(fs::file_size(Dat()), 0u);
  }
  Write(Dat(), Flag("Old One"));
  ASSERT_TRUE(Run({"John Smith", "C:\\REG\\TAMSEL.ARJ", "", "n"}, AddFlag));
  // A refusal leaves the existing records byte for byte as they were.
  EXPECT_EQ(Read(Dat()), Flag("Old One"));
  ASSERT_TRUE(Run({"Al Jackson", "C:\\REG\\TAMSEL.ARJ", "", " Y "}, AddFlag));
  const std::string data = Read(Dat());
  EXPECT_EQ(data.substr(0, Flag("Old One").size()), Flag("Old One"));
  // The last four bytes are the end of the path line and the end of the empty comment line, so a
  // flag without a comment still has five lines.
  EXPECT_EQ(data.substr(data.size() - 2 - 2), "\r\n\r\n");  // the empty comment line
  EXPECT_NE(data.find("\r\nAl Jackson\r\n"), std::string::npos);
}

TEST_F(MenuAndAdd, AFlagFilePurgedWhileTheAddAsksStillGetsTheFlag) {
  Write(Dat(), Flag("Old One") + Flag("Purged One"));
  keyboard_.onLine = [&](int line) {
    if (line != 3) return;
    // Another dalwadd's purge puts its new file in place while this one waits for "Y".
    Write(root_ / "NEW.TMP", Flag("Old One"));
    // The rename gives the name to a different file. A flag written through a handle opened
    // earlier would land in the replaced file and be lost.
    fs::rename(root_ / "NEW.TMP", Dat());
  };
  ASSERT_TRUE(Run({"John Smith", "C:\\REG\\TAMSEL.ARJ", "", "y"}, AddFlag));
  const std::string data = Read(Dat());
  EXPECT_EQ(data.substr(0, Flag("Old One").size()), Flag("Old One"));
  EXPECT_NE(data.find("\r\nJohn Smith\r\n"), std::string::npos) << data;
  // The purged record must not come back with the added one.
  EXPECT_EQ(data.find("Purged One"), std::string::npos);
}

TEST_F(MenuAndAdd, PathsThatAreNotAReadableFileAreAskedAgain) {
  // A pipe or a device opens, but is no file a caller can be sent.
  ASSERT_EQ(mkfifo((root_ / "REG" / "PIPE.ZIP").c_str(), 0644), 0);
  // In order: nothing typed, a wildcard, a folder, a missing file, a drive that isn't mapped, a
  // pipe and a device.
  for (std::string bad : {"", "c:\\reg\\*.arj", "c:\\reg", "nosuch.zip", "q:\\reg\\tamsel.arj",
                          "c:\\reg\\pipe.zip", "/dev/null"}) {
    SCOPED_TRACE("[" + bad + "]");
    watcher_.Clear();
    keyboard_.promptScreens.clear();
    fs::remove(Dat());
    // The good path answers the second asking. Were the bad one accepted, it would be taken as the
    // comment and the lines after it would shift.
    ASSERT_TRUE(Run({"x", bad, "c:\\reg\\tamsel.arj", "", "y"}, AddFlag));
    EXPECT_TRUE(watcher_.Seen(" Invalid Input, Path Or File Not Found!"));
    EXPECT_NE(Read(Dat()).find("\r\nC:\\REG\\TAMSEL.ARJ\r\n"), std::string::npos);
    // After the message the path lines and window are drawn again.
    EXPECT_TRUE(PromptShows(2, "[ Enter The Path/Filename You Wish To Send ]"));
    // The message was on screen only in passing and is gone when the path is asked for again.
    EXPECT_FALSE(PromptShows(2, "Invalid Input"));
  }
}

TEST_F(MenuAndAdd, AFlagFileThatCannotBeOpenedGivesAMessageAndTheMenu) {
  // A folder can't be opened for writing even by root, which removing permissions would not
  // ensure.
  fs::create_directories(Dat());  // a folder where the file should be
  // If AddFlag did ask for a name, "q" would be taken as the answer and the menu would find no
  // line left.
  ASSERT_TRUE(Run({"a", "q"}, ManagerMenu));
  EXPECT_TRUE(watcher_.Seen(kCannotOpenText));
  EXPECT_FALSE(watcher_.Seen("Enter Caller's Name"));
  EXPECT_TRUE(PromptShows(1, "Main Menu"));
}

TEST_F(MenuAndAdd, AFullDiskGivesAMessageAndLeavesTheFileAsItWas) {
  // On Linux /dev/full opens normally but refuses written data as a full disk would, so the
  // failure comes at the save and not at the opening.
  fs::create_symlink("/dev/full", Dat());
  ASSERT_TRUE(Run({"a", "John Smith", "C:\\REG\\TAMSEL.ARJ", "", "y", "q"}, ManagerMenu));
  EXPECT_TRUE(watcher_.Seen(kNotSavedText));
  // Prompt 0 is the menu and 1 to 4 are the add dialogue, so 5 is the menu after the message.
  EXPECT_TRUE(PromptShows(5, "Main Menu"));
}

}  // namespace
}  // namespace dalwick::manager

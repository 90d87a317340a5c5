// The real dalwadd on a real terminal (a private tmux server): a flag added with
// its path typed in lower case, seen in review and in a search, purged with "x"
// into DALWICK.BAK; and the flag it added found by the built door for that
// caller, whose BBS writes the name in capitals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"
#include "tests/support/tmux_session.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ManagerOnTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dalwick-dalwadd-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "REG");
    std::ofstream(dir_ / "REG" / "TAMSEL.ARJ", std::ios::binary) << "key";
    ASSERT_TRUE(fs::exists(BinDir() + "/dalwadd")) << BinDir();
    TmuxSession::Options options;
    options.command = {BinDir() + "/dalwadd"};
    options.env = {{"TERM", "tmux-256color"}, {"DALWICK_DRIVE_C", dir_.string()}};
    options.workDir = dir_.string();
    tmux_ = std::make_unique<TmuxSession>(options);
    ASSERT_TRUE(tmux_->Started());
  }
  void TearDown() override {
    tmux_.reset();
    fs::remove_all(dir_);
  }

  // Waits for `text`, then types the line and Enter.
  void Answer(std::string_view text, std::string_view line) {
    ASSERT_TRUE(tmux_->WaitFor(text, 15s)) << "waiting for " << text << "\n" << tmux_->Capture();
    if (!line.empty()) tmux_->SendText(line);
    tmux_->SendKeys({"Enter"});
  }

  fs::path dir_;
  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(ManagerOnTerminal, AddReviewSearchPurgeAndTheDoorFindsTheFlag) {
  Answer("Press Any Key To Continue!", "");
  Answer("Main Menu", "a");
  Answer("Enter Caller's Name", "  john smith ");
  Answer("Enter The Path/Filename You Wish To Send", "c:\\reg\\tamsel.arj");
  ASSERT_TRUE(tmux_->WaitFor("TAMSEL.ARJ    3    ")) << tmux_->Capture();
  Answer("Enter Comment You Wish To Add To This Flag", "here is your key");
  ASSERT_TRUE(tmux_->WaitFor("Is The Above Correct? <Y/n>:")) << tmux_->Capture();
  EXPECT_NE(tmux_->Capture().find("Name Of File & Path: C:\\REG\\TAMSEL.ARJ"), std::string::npos);
  EXPECT_NE(tmux_->Capture().find("Caller Flagged Name: John Smith"), std::string::npos);
  Answer("Is The Above Correct? <Y/n>:", "Y");
  ASSERT_TRUE(tmux_->WaitFor("Main Menu")) << tmux_->Capture();

  const std::string flag = ReadFile(dir_ / "DALWICK.DAT");
  EXPECT_TRUE(std::regex_match(
      flag,
      std::regex(std::string(79, '-') +
                 "\r\nJohn Smith\r\nFlag Was Created On: \\d\\d-\\d\\d-\\d{4} At: "
                 "\\d\\d:\\d\\d:\\d\\d\\.\r\nC:\\\\REG\\\\TAMSEL\\.ARJ\r\nHere Is Your Key\r\n")))
      << flag;

  Answer("Main Menu", "r");
  ASSERT_TRUE(tmux_->WaitFor("Press Enter For Next Record Or <Q> To Quit!:")) << tmux_->Capture();
  EXPECT_NE(tmux_->Capture().find(" John Smith"), std::string::npos);
  EXPECT_NE(tmux_->Capture().find(" C:\\REG\\TAMSEL.ARJ"), std::string::npos);
  Answer("Press Enter For Next Record Or <Q> To Quit!:", "");
  ASSERT_TRUE(tmux_->WaitFor("Last Caller Record Found!")) << tmux_->Capture();

  Answer("Main Menu", "s");
  Answer("Enter Name To Search For", "smi");
  ASSERT_TRUE(tmux_->WaitFor("Is This The One You Are Looking For? <Y/N>:")) << tmux_->Capture();
  EXPECT_NE(tmux_->Capture().find(" John Smith"), std::string::npos);
  Answer("Is This The One You Are Looking For? <Y/N>:", "y");

  Answer("Main Menu", "p");
  ASSERT_TRUE(tmux_->WaitFor("<X> To Eliminate! <E/X/>:")) << tmux_->Capture();
  EXPECT_NE(tmux_->Capture().find(" John Smith"), std::string::npos);
  Answer("<X> To Eliminate! <E/X/>:", "x");
  ASSERT_TRUE(tmux_->WaitFor("Last Caller Record Found!")) << tmux_->Capture();
  Answer("Main Menu", "");
  EXPECT_EQ(tmux_->WaitForExit(15s), 0);

  EXPECT_EQ(ReadFile(dir_ / "DALWICK.DAT"), "");
  EXPECT_EQ(ReadFile(dir_ / "DALWICK.BAK"), flag);

  // The flag dalwadd wrote, met by the built door for the caller as a
  // PCBoard-style BBS writes the name, in capitals: John Smith is offered it.
  fs::create_directories(dir_ / "node");
  std::ofstream(dir_ / "node" / "DALWICK.DAT", std::ios::binary) << flag;
  std::string doorSys;
  for (const char* line :
       {"COM1:", "38400", "8",          "1",           "38400",    "Y",        "N",
        "N",     "N",     "JOHN SMITH", "SPRINGFIELD", "555-1234", "555-5678", "SECRET",
        "100",   "5",     "12/20/93",   "3600",        "60",       "GR",       "24"}) {
    doorSys += std::string(line) + "\r\n";
  }
  std::ofstream(dir_ / "node" / "DOOR.SYS", std::ios::binary) << doorSys;
  std::ofstream(dir_ / "node" / "DALWICK.CFG", std::ios::binary)
      << (dir_ / "node" / "DOOR.SYS").string() << "\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n";
  PtyPair caller = OpenPty();
  const pid_t door = fork();
  if (door == 0) {
    setsid();
    if (chdir((dir_ / "node").c_str()) != 0) _exit(126);
    const std::string line = "DALWICK_LINE=" + caller.slavePath;
    const std::string drive = "DALWICK_DRIVE_C=" + dir_.string();
    char* env[] = {const_cast<char*>(line.c_str()), const_cast<char*>(drive.c_str()), nullptr};
    const std::string program = BinDir() + "/dalwick";
    char cfg[] = "DALWICK.CFG";
    char* argv[] = {const_cast<char*>(program.c_str()), cfg, nullptr};
    execve(argv[0], argv, env);
    _exit(127);
  }
  ASSERT_GT(door, 0);
  EXPECT_NE(ReadUntil(caller.master.get(), "Press (ENTER) to Continue", 15s).find("JOHN!"),
            std::string::npos);
  WriteAll(caller.master.get(), "\r");
  const std::string offer = ReadUntil(caller.master.get(), "<Y/n>: ", 15s);
  EXPECT_NE(offer.find("Caller Flag Found!"), std::string::npos) << offer;
  EXPECT_NE(offer.find("C:\\REG\\TAMSEL.ARJ"), std::string::npos) << offer;
  WriteAll(caller.master.get(), "N");
  ReadUntil(caller.master.get(), "We Hope That You Enjoy", 15s);
  int status = -1;
  ASSERT_EQ(waitpid(door, &status, 0), door);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Ten flags, each comment a run of its own mark, and a key typed during each
// dissolve between them: every dissolve ends at once, the key answers the next
// flag's prompt, and the whole review takes a fraction of its 9 x 2.75 s.
TEST_F(ManagerOnTerminal, AKeyDuringEachDissolveFinishesItAndIsNotLost) {
  const std::string marks = "#$%&*+=~^@";
  std::string flags;
  for (size_t i = 0; i < marks.size(); ++i) {
    flags += std::string(79, '-') + "\r\nCaller " + std::to_string(i + 1) +
             "\r\nFlag Was Created On: 01-02-1994 At: 10:11:12.\r\nC:\\REG\\TAMSEL.ARJ\r\n" +
             std::string(60, marks[i]) + "\r\n";
  }
  std::ofstream(dir_ / "DALWICK.DAT", std::ios::binary) << flags;
  const std::string prompt = "Press Enter For Next Record Or <Q> To Quit!:";
  Answer("Press Any Key To Continue!", "");
  Answer("Main Menu", "r");
  ASSERT_TRUE(tmux_->WaitFor(prompt, 15s)) << tmux_->Capture();
  ASSERT_TRUE(tmux_->WaitFor(std::string(60, marks[0]))) << tmux_->Capture();

  tmux_->SendKeys({"Enter"});
  for (size_t i = 0; i + 1 < marks.size(); ++i) {
    // The dissolve of flag i is under way: its prompt is broken up, its marks still show.
    ASSERT_TRUE(tmux_->WaitUntil(
        [&] {
          const std::string screen = tmux_->Capture();
          return screen.find(prompt) == std::string::npos &&
                 screen.find(marks[i]) != std::string::npos;
        },
        5s))
        << "dissolve " << i + 1 << "\n"
        << tmux_->Capture();
    tmux_->SendKeys({"Enter"});
  }
  ASSERT_TRUE(tmux_->WaitFor("Last Caller Record Found!", 5s)) << tmux_->Capture();
  Answer("Main Menu", "");
  EXPECT_EQ(tmux_->WaitForExit(15s), 0);
}

// A purge ended by a signal half way (a kill, a shutdown) leaves DALWICK.DAT
// whole and no temporary of its new file behind.
TEST_F(ManagerOnTerminal, APurgeEndedBySignalLeavesTheFileWholeAndNoTemporary) {
  std::string flags;
  for (const char* name : {"Al Jackson", "Bo Diddley"}) {
    flags += std::string(79, '-') + "\r\n" + name +
             "\r\nFlag Was Created On: 01-02-1994 At: 10:11:12.\r\nC:\\REG\\TAMSEL.ARJ\r\nKey\r\n";
  }
  std::ofstream(dir_ / "DALWICK.DAT", std::ios::binary) << flags;
  Answer("Press Any Key To Continue!", "");
  Answer("Main Menu", "p");
  Answer("<X> To Eliminate! <E/X/>:", "x");
  ASSERT_TRUE(tmux_->WaitFor("Bo Diddley")) << tmux_->Capture();
  bool temporary = false;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    temporary = temporary || entry.path().filename().string().starts_with(".dalwick-");
  }
  EXPECT_TRUE(temporary);  // the new file is being written
  const pid_t pid = std::stoi(tmux_->Format("#{pane_pid}"));
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_TRUE(tmux_->WaitForExit(15s).has_value());
  EXPECT_EQ(ReadFile(dir_ / "DALWICK.DAT"), flags);
  for (const auto& entry : fs::directory_iterator(dir_)) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".dalwick-")) << entry.path();
  }
}

TEST(ManagerWithoutTerminal, SaysItNeedsOneAndEnds) {
  char pattern[] = "/tmp/dalwick-dalwadd-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const std::string command =
      "cd " + dir.string() + " && TERM=dumb " + BinDir() + "/dalwadd </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadFile(dir / "err.txt").find("dalwadd needs a terminal"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "DALWICK.DAT"));
  fs::remove_all(dir);
}

// The windowed manager started in another folder works on the one --dir names.
TEST(ManagerOnTerminalElsewhere, TheDoorsFolderFromDir) {
  char pattern[] = "/tmp/dalwick-dalwadd-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  fs::create_directories(dir / "elsewhere");
  std::ofstream(dir / "DALWICK.DAT", std::ios::binary)
      << std::string(79, '-') +
             "\r\nZo\x89 \x81Nal\r\nFlag Was Created On: 03-07-1994 At: "
             "21:05:33.\r\nC:\\REG\\KEY.ZIP\r\nYour Key\r\n";
  {
    TmuxSession::Options options;
    options.command = {BinDir() + "/dalwadd", "--dir", dir.string()};
    options.env = {{"TERM", "tmux-256color"}};
    options.workDir = (dir / "elsewhere").string();
    TmuxSession tmux(options);
    ASSERT_TRUE(tmux.Started());
    ASSERT_TRUE(tmux.WaitFor("Press Any Key To Continue!", 15s)) << tmux.Capture();
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Main Menu", 15s)) << tmux.Capture();
    tmux.SendText("s");
    tmux.SendKeys({"Enter"});
    // The search in code page 437 letters of the other case, as the door folds them.
    ASSERT_TRUE(tmux.WaitFor("Enter Name To Search For", 15s)) << tmux.Capture();
    tmux.SendText("ÜNAL");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Is This The One You Are Looking For?", 15s)) << tmux.Capture();
    EXPECT_NE(tmux.Capture().find("Zoë üNal"), std::string::npos) << tmux.Capture();
    tmux.SendText("y");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitFor("Main Menu", 15s)) << tmux.Capture();
    tmux.SendKeys({"Enter"});
    EXPECT_EQ(tmux.WaitForExit(15s), 0);
  }
  EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dalwick::testing

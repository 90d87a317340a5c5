// ShowFile's pages and animations, ShowFileRaw's stop keys, ShowTopTen,
// GetKey and PlayAnsiMusic, on real files in a temporary folder.
#include "console/file_display.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "console/get_key.h"
#include "console/output_test_fixture.h"
#include "console/top_ten.h"
#include "platform/keys/keyboard.h"

namespace dalwick::console {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The page prompt's plain pieces (ENTER and E stand in colour between them).
constexpr std::string_view kPagePrompt = ") to Continue or (";

// Gives each test its own temporary folder and removes it with all it holds at the end. Tests
// queue keys on line (the caller) or keyboard (the sysop) before the call, then read what went out
// from line.received and the local copy from screen.
class FileDisplayTest : public OutputTest {
 protected:
  FileDisplayTest() {
    char pattern[] = "/tmp/dalwick-show-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so pattern has to be a writable array
    // and not a pointer to a literal.
    dir_ = mkdtemp(pattern);
    // CheckTimeLimits ends the session once timeLeft falls below 2, so a prompt that waits needs
    // time in hand. Door start and login share one minute, 720 (12:00).
    session.minutesLeft = 60;
    session.timeLeft = 60;
    session.doorStartMinute = 12 * 60;
    session.loginMinute = 12 * 60;
    session.doorName = "Dalwick";
  }
  ~FileDisplayTest() override { fs::remove_all(dir_); }

  // The stream is a temporary: it is flushed and closed when the statement ends, before a test
  // opens the path. Binary mode keeps CR LF and escape bytes as given, and an earlier file of that
  // name is replaced.
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  static std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "Line " + std::to_string(i) + "\r\n";
    return text;
  }
  // Counts matches in all that the caller has received since the last clear, so a test with
  // several rounds clears line.received between them.
  int Count(std::string_view text) const {
    int n = 0;
    for (auto at = line.received.find(text); at != std::string::npos;
         at = line.received.find(text, at + 1)) {
      ++n;
    }
    return n;
  }

  fs::path dir_;
  platform::FileNames files;
};

TEST_F(FileDisplayTest, FiftyLinesPauseAfterTwentyOneAndFortyTwo) {
  const std::string path = Write("NEWS.TXT", Lines(50));
  line.Type("\r\r");
  ShowFile(console, files, path, {.mode = ShowMode::kClearFirst});
  // Fifty lines make pages of 21, 21 and 8, with a pause after the first two. The "or (" in
  // kPagePrompt keeps PressEnter's plain prompt out of this count.
  EXPECT_EQ(Count(kPagePrompt), 2);
  const std::size_t first = line.received.find(kPagePrompt);
  const std::size_t second = line.received.find(kPagePrompt, first + 1);
  EXPECT_LT(line.received.find("Line 21\0\r\n"s), first);
  EXPECT_GT(line.received.find("Line 22"), first);
  EXPECT_LT(line.received.find("Line 42"), second);
  EXPECT_GT(line.received.find("Line 43"), second);
  EXPECT_NE(line.received.find("Line 50"s + '\0' + "\r\n"), std::string::npos);
  // The local copy: the last page from row 1 in bright white.
  EXPECT_EQ(Row(1, 1, 7), "Line 43");
  EXPECT_EQ(Row(8, 1, 7), "Line 50");
  EXPECT_EQ(screen.At(1, 1).attr, platform::Attribute(15, 0));
}

TEST_F(FileDisplayTest, EAtTheFirstPauseStopsAfterTwentyOneLines) {
  for (const char* answer : {"E", "e"}) {
    SCOPED_TRACE(answer);
    line.received.clear();
    // One key is enough without Enter, because PressEnterOrExit reads a field of maxLen 1 with
    // autoEnter.
    line.Type(answer);
    ShowFile(console, files, Write("NEWS.TXT", Lines(50)), {.pauseAtEnd = false});
    EXPECT_EQ(Count(kPagePrompt), 1);
    EXPECT_NE(line.received.find("Line 21"), std::string::npos);
    EXPECT_EQ(line.received.find("Line 22"), std::string::npos);
  }
}

TEST_F(FileDisplayTest, AFileThatMovesTheCursorGoesOutInOneBlock) {
  // Top is drawn on row 1, CR LF leads to row 2 and the escape sequence moves two rows down, so
  // Down belongs on row 4.
  const std::string art = "\x1B[2J\x1B[1;31mTop\r\n\x1B[2BDown\r\n" + Lines(3);
  line.Type("\r");
  ShowFile(console, files, Write("ANIM.ANS", art), {.pauseAtEnd = true});
  EXPECT_EQ(Count(kPagePrompt), 0);
  ASSERT_FALSE(line.sends.empty());
  bool oneBlock = false;
  // Each entry of sends is compared whole, with the one NUL that follows the art. A file sent in
  // pieces would match no entry, even if the joined bytes were right.
  for (const std::string& s : line.sends) oneBlock = oneBlock || s == art + std::string(1, '\0');
  EXPECT_TRUE(oneBlock);
  // The local screen drew it with the cursor movement.
  EXPECT_EQ(Row(1, 1, 3), "Top");
  EXPECT_EQ(Row(4, 1, 4), "Down");
  // This shorter text also fits PressEnter's prompt, the pause that pauseAtEnd asks for and the
  // queued Enter answers.
  EXPECT_NE(line.received.find(") to Continue "), std::string::npos);
}

// A sequence counts only when it is complete: escape, "[", an optional number and a letter that
// moves or scrolls. Clearing (J) and colours (m) do not count, nor does a sequence cut off after
// "[".
TEST_F(FileDisplayTest, CursorMovementIsWhatMakesAnAnimation) {
  // The last case is written as two literals because A is a hex digit: joined, "\x1BA" would be
  // read as one escape.
  struct Case {
    const char* line;
    bool moves;
  } cases[] = {
      {"\x1B[A", true},
      {"up \x1B[2B down", true},
      {"\x1B[10C", true},
      {"\x1B[3d", true},
      {"\x1B[S", true},
      {"\x1B[2J", false},
      {"\x1B[1;31mred", false},
      {"[A no escape", false},
      {"\x1B[", false},
      {"\x1B"
       "A",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(MovesCursor(c.line), c.moves);
  }
}

TEST_F(FileDisplayTest, PositionedLinesGoThroughDisplayAt) {
  // The two lines end differently, CR LF and a bare LF, and both must start at column 1 of their
  // own row.
  ShowFile(console, files, Write("MENU.TXT", "one\r\ntwo\n"), {.mode = ShowMode::kPositioned});
  EXPECT_EQ(Row(1, 1, 3), "one");
  EXPECT_EQ(Row(2, 1, 3), "two");
  EXPECT_NE(line.received.find(kEsc + "[2;1f"), std::string::npos);
  // The NUL that follows a line in the paged output must not appear in this mode.
  EXPECT_EQ(line.received.find('\0'), std::string::npos);
}

TEST_F(FileDisplayTest, AMissingFileIsSaidAndWaitedOn) {
  ShowFile(console, files, "  " + (dir_ / "NONE.TXT").string() + " ");
  EXPECT_NE(line.received.find("File not found!"), std::string::npos);
  EXPECT_NE(line.received.find('\x07'), std::string::npos);
  // Checked before ShowFileRaw runs, so the wait is demanded of ShowFile alone.
  EXPECT_GE(clock.slept, std::chrono::milliseconds(1900));
  line.received.clear();
  ShowFileRaw(console, files, (dir_ / "NONE.TXT").string());
  EXPECT_NE(line.received.find("File not found!"), std::string::npos);
}

// A FIFO (or a device) where a bulletin should be is no file to show: each
// way of showing one says so at once instead of waiting for a writer that
// never comes. Should one wait, the watchdog opens the FIFO's other end after
// a generous deadline, so the test fails instead of hanging.
TEST_F(FileDisplayTest, AFifoInTheFilesPlaceIsNotFoundAndNeverWaitedOn) {
  // ShowTopTen is given no path and looks for DALWICK.BUL in the current folder, so the test has
  // to run inside dir_.
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  struct Case {
    const char* name;
    const char* file;
    std::function<void()> show;
    const char* said;
  } cases[] = {
      {"ShowFile", "NEWS.TXT", [&] { ShowFile(console, files, (dir_ / "NEWS.TXT").string()); },
       "File not found!"},
      {"ShowFileRaw", "RAW.BIN", [&] { ShowFileRaw(console, files, (dir_ / "RAW.BIN").string()); },
       "File not found!"},
      {"ShowTopTen", "DALWICK.BUL",
       [&] {
         line.Type("\r");
         ShowTopTen(console, files, "N");
       },
       "Sorry, couldn't find the Top Ten List!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path fifo = dir_ / c.file;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    line.received.clear();
    std::mutex mutex;
    std::condition_variable done;
    bool shown = false;
    bool rescued = false;
    std::thread watchdog([&] {
      std::unique_lock lock(mutex);
      // The predicate is tested under the lock before any sleep, so a notify that comes before
      // this thread waits is not lost. A false result means that 30 seconds passed without shown
      // being set.
      if (done.wait_for(lock, std::chrono::seconds(30), [&] { return shown; })) return;
      rescued = true;
      // With O_NONBLOCK the open fails at once when nobody is reading, so the watchdog cannot get
      // stuck itself. If a reader is waiting, the open releases it and the close gives it end of
      // file.
      const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) close(fd);
    });
    c.show();
    {
      std::lock_guard lock(mutex);
      shown = true;
    }
    done.notify_one();
    // The join must come before rescued is read without the lock, and before the mutex and
    // condition variable, which the thread uses by reference, go out of scope.
    watchdog.join();
    EXPECT_FALSE(rescued) << "waited on the FIFO for a writer";
    EXPECT_NE(line.received.find(c.said), std::string::npos);
  }
  // Leaves the folder before the fixture's destructor deletes it, so that later tests do not start
  // in a folder that is gone.
  fs::current_path(old);
}

TEST_F(FileDisplayTest, RawFilesGoAsTheyStandUntilQXOrABlank) {
  std::string big;
  for (int i = 0; i < 100; ++i) big += "0123456789";
  const std::string path = Write("BIG.BIN", big);
  ShowFileRaw(console, files, path, {.mode = ShowMode::kFromTop});
  // All 1000 bytes and nothing else: no added NUL, prompt or screen code.
  EXPECT_EQ(line.received, big);

  for (const char* stop : {"Q", "x", " "}) {
    SCOPED_TRACE(stop);
    line.received.clear();
    line.Type(stop);
    ShowFileRaw(console, files, path, {.mode = ShowMode::kFromTop});
    EXPECT_LT(line.received.size(), big.size());
    // What did go out must be an unchanged beginning of the file, so a stop may cut it short but
    // add nothing.
    EXPECT_EQ(line.received, big.substr(0, line.received.size()));
  }
  line.received.clear();
  // The same stop from the sysop's side, where the key comes through keyboard and not the line.
  keyboard.Press("q");
  ShowFileRaw(console, files, path, {.mode = ShowMode::kFromTop});
  EXPECT_LT(line.received.size(), big.size());
}

TEST_F(FileDisplayTest, TopTenIsOfferedFoundOrMissed) {
  const fs::path old = fs::current_path();
  fs::current_path(dir_);
  // Declined at the question: nothing more.
  line.Type("n");
  ShowTopTen(console, files, "y");
  EXPECT_NE(line.received.find("Would you like to see the Top Ten List? [Y/n] > "),
            std::string::npos);
  EXPECT_EQ(line.received.find("Sorry"), std::string::npos);

  line.received.clear();
  line.Type("\r");
  // "N" skips the question but still looks for the list, which is not written until further down.
  ShowTopTen(console, files, "N");
  EXPECT_EQ(line.received.find("Would you like"), std::string::npos);
  EXPECT_NE(line.received.find("Sorry, couldn't find the Top Ten List!"), std::string::npos);

  Write("DALWICK.BUL", "Top Ten Downloaders\r\n1. Mary Jones\r\n");
  line.received.clear();
  // The question takes a single key, as the lone n above shows, so Y answers it and the Enter is
  // left for the pause after the list.
  line.Type("Y\r");
  ShowTopTen(console, files, "Y");
  EXPECT_NE(line.received.find("1. Mary Jones"), std::string::npos);
  EXPECT_NE(line.received.find(") to Continue "), std::string::npos);
  fs::current_path(old);
}

TEST_F(FileDisplayTest, GetKeyTakesTheSysopsKeyFirstAndLosesNone) {
  // GetKey appends to inputResult and does not clear it as InputField does, so this a must still
  // lead the "acb" expected below.
  console.state.inputResult = "a";
  line.Type("b");
  keyboard.Press("c");
  EXPECT_EQ(GetKey(console), "c");
  EXPECT_EQ(GetKey(console), "b");
  EXPECT_EQ(GetKey(console), "");
  EXPECT_EQ(console.state.inputResult, "acb");
  // A function key acts as the sysop's key and is not typed.
  keyboard.PressExtended(platform::Scan::kUp);
  // An extended key is two characters long, so GetKey hands it to HandleSysopKey and returns empty
  // before it reaches the append.
  EXPECT_EQ(GetKey(console), "");
  EXPECT_EQ(session.sysopTimeAdjust, -5);
  EXPECT_EQ(console.state.inputResult, "acb");
  // A chat started by the sysop's F10 at a GetKey leaves what was gathered.
  keyboard.PressExtended(platform::Scan::kF10);
  // Answers each wait according to the state: Escape from the sysop ends the chat while it is
  // active, and the caller's Enter settles a wait outside it. Without this nothing would end the
  // waiting.
  waiter.onWait = [this](int) {
    if (console.state.chatActive != 0)
      keyboard.Press("\x1B");
    else
      line.Type("\r");
  };
  EXPECT_EQ(GetKey(console), "");
  // InputField clears inputResult when it starts, so text gathered before a chat survives only if
  // it is put back afterwards.
  EXPECT_EQ(console.state.inputResult, "acb");
}

TEST_F(FileDisplayTest, AnsiMusicGoesToTheCallerOnly) {
  PlayAnsiMusic(console, "T120 O3 C D E");
  EXPECT_EQ(line.received, "\x1B[MT120 O3 C D E\x0E");
  // Without this clear the first tune would still be there and the empty comparison for local mode
  // would fail.
  line.received.clear();
  session.localMode = true;
  PlayAnsiMusic(console, "C");
  EXPECT_EQ(line.received, "");
}

}  // namespace
}  // namespace dalwick::console

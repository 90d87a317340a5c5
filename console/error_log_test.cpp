// TOLVANE.ERR: its two kinds of line side by side, and the one way its path is found.
#include "console/error_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/fakes.h"

namespace dalwick::console {
namespace {

namespace fs = std::filesystem;

TEST(ErrorLogLines, TheHandlersAndSessionEndsSideBySide) {
  const platform::LocalTime at{
      .year = 1993, .month = 12, .day = 21, .hour = 10, .minute = 20, .second = 30};
  // PrintNumber brings its own blank or minus sign: " AT LINE " already ends in a blank, so 0 has
  // two before it there, while " in Line" ends in none, so -7 gives "Line-7".
  struct Case {
    int number;
    long line;
    std::string handler, pending;
  } cases[] = {
      {53, 0, "Tolvane: ERROR #  53  in Line 0  ON 12-21-1993 AT 10:20:30\r\n",
       "Tolvane: ERROR #  53  AT LINE  0  ON 12-21-1993 AT 10:20:30\r\n"},
      {61, 40, "Tolvane: ERROR #  61  in Line 40  ON 12-21-1993 AT 10:20:30\r\n",
       "Tolvane: ERROR #  61  AT LINE  40  ON 12-21-1993 AT 10:20:30\r\n"},
      {-1, -7, "Tolvane: ERROR # -1  in Line-7  ON 12-21-1993 AT 10:20:30\r\n",
       "Tolvane: ERROR # -1  AT LINE -7  ON 12-21-1993 AT 10:20:30\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(HandlerErrorLine(c.number, static_cast<int>(c.line), at), c.handler);
    EXPECT_EQ(PendingErrorLine(c.number, c.line, at), c.pending);
  }
  // The session end's line number is a 32-bit number.
  EXPECT_EQ(PendingErrorLine(5, 100000, at),
            "Tolvane: ERROR #  5  AT LINE  100000  ON 12-21-1993 AT 10:20:30\r\n");
}

TEST(ErrorLogPath, ThroughTheSessionsFileNamesOrTheWorkingFolders) {
  // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
  char pattern[] = "/tmp/dalwick-errlog-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  record::CallerSession session;
  testing::FakeLine line;
  platform::CellScreen screen;
  testing::FakeKeyboard keyboard;
  testing::FakeClock clock{10, 20, 30};
  testing::FakeWaiter waiter{clock};
  Console console{session, line, screen, keyboard, clock, waiter};
  // console.files is not set yet, so the name is looked up in the working folder; no log exists
  // there, and the upper-case name comes back as it is.
  EXPECT_EQ(ErrorLogPath(console), "TOLVANE.ERR");
  // A log the host's tools made in lower case is the one both writers append to.
  std::ofstream("tolvane.err") << "";
  const platform::FileNames files(platform::MapEnvironment{}, platform::Lookups::kOnce);
  // The console is given a pointer, so files has to outlive the lookups and appends below.
  console.files = &files;
  EXPECT_EQ(ErrorLogPath(console), "tolvane.err");
  AppendErrorLog(console, "one\r\n");
  AppendErrorLog(console, "two\r\n");
  std::ifstream in("tolvane.err", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "one\r\ntwo\r\n");
  // On a case-sensitive file system a second log in upper case would show up here as a file of its
  // own.
  EXPECT_FALSE(fs::exists("TOLVANE.ERR"));
  fs::current_path(before);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dalwick::console

// dalwadd's commands for scripts on the real binary and real files: add, list,
// remove and log with their exit codes, --help and --version, a remove and a
// purge while another dalwadd keeps adding (nothing lost), and the door
// offering a flag that `dalwadd add` wrote.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "common/caller_name_cases.h"
#include "common/cp437.h"
#include "common/text.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/tmux_session.h"
#include "tests/visit_fixture.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Wraps a word for the shell so that spaces, `$` and `*` reach the program untouched. A single
// quote cannot stand inside single quotes, so each one closes the string, adds an escaped quote
// and opens it again: here's becomes 'here'\''s'.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A status of -1 means that the shell itself did not end normally, so it can't be mistaken for one
// of dalwadd's exit codes.
struct Result {
  int status = -1;
  std::string out, err;
};

// dalwadd run in `dir` with the words, its output and messages kept.
Result Dalwadd(const fs::path& dir, const std::vector<std::string>& words) {
  // The folder is entered first because dalwadd is expected to find DALWICK.DAT in its working
  // folder, and the redirections further down name .out and .err relative to it. DALWICK_DRIVE_C
  // makes the same folder drive C:, so C:\REG\TAMSEL.ARJ can name reg/tamsel.arj.
  std::string command = "cd " + Quoted(dir.string()) +
                        " && DALWICK_DRIVE_C=" + Quoted(dir.string()) + " " +
                        Quoted(BinDir() + "/dalwadd");
  for (const std::string& word : words) command.append(" ").append(Quoted(word));
  command += " </dev/null >.out 2>.err";
  const int status = std::system(command.c_str());
  Result result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(dir / ".out");
  result.err = ReadFile(dir / ".err");
  // Both captures go before returning, since the tests look at what is left in the folder: the
  // --help test counts its entries and expects reg/ alone.
  fs::remove(dir / ".out");
  fs::remove(dir / ".err");
  return result;
}

// A shell script started as a process of its own (from the one thread, so it
// holds none of the test's passing pipes), and its exit status.
pid_t StartScript(const std::string& script) {
  const pid_t pid = fork();
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    // _exit, not exit, because the child is a copy of the test program and must not run its exit
    // handlers or flush its buffered output a second time.
    _exit(127);
  }
  return pid;
}
int WaitForScript(pid_t pid) {
  int status = 0;
  // Callers make sure that the fork worked before coming here, as waitpid takes a pid of -1 to
  // mean any child.
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One flag as it lies in DALWICK.DAT: five lines, each ended by CR LF, beginning with 79 dashes.
// An empty comment still takes its line. The creation time is fixed, so the tests can expect it
// from list and remove as 1994-03-07 21:05:33.
std::string FlagLines(const std::string& name, const std::string& path,
                      const std::string& comment) {
  return std::string(79, '-') + "\r\n" + name +
         "\r\nFlag Was Created On: 03-07-1994 At: 21:05:33.\r\n" + path + "\r\n" + comment + "\r\n";
}

// Gives each test a fresh folder holding only reg/tamsel.arj, a three-byte file for flags to point
// at. There is no DALWICK.DAT until a test writes one or runs add, and the cases that expect no
// such file rely on that.
class DalwaddCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dalwick-commands-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "reg");
    std::ofstream(dir_ / "reg" / "tamsel.arj", std::ios::binary) << "key";
  }
  void TearDown() override { fs::remove_all(dir_); }
  Result Run(const std::vector<std::string>& words) const { return Dalwadd(dir_, words); }
  std::string Dat() const { return ReadFile(dir_ / "DALWICK.DAT"); }

  fs::path dir_;
};

TEST_F(DalwaddCommands, AddAppendsFiveCrLfLinesAndListShowsThemTabSeparated) {
  // Outer blanks are to be dropped and the three inner ones kept. Each word gets a capital, and so
  // does a letter after an apostrophe, which is why the comment comes back as Here'S. The path is
  // stored in upper case although the file on disk is in lower case.
  Result r = Run({"add", "  jOHN   smith ", "reg/tamsel.arj", " here's your key "});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // regex_match has to cover the whole file, so this also proves that nothing but the one flag was
  // written.
  EXPECT_TRUE(std::regex_match(
      Dat(), std::regex(std::string(79, '-') +
                        "\r\nJohn   Smith\r\nFlag Was Created On: (\\d\\d)-(\\d\\d)-(\\d{4}) At: "
                        "\\d\\d:\\d\\d:\\d\\d\\.\r\nREG/TAMSEL\\.ARJ\r\nHere'S Your Key\r\n")))
      << Dat();
  // A DOS path through drive C: and a comment left out.
  const std::string before = Dat();
  r = Dalwadd(dir_, {"add", "Åsa Berg", "C:\\REG\\TAMSEL.ARJ"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The earlier bytes must still lead the file: add appends and does not rewrite what is there.
  EXPECT_EQ(Dat().substr(0, before.size()), before);
  EXPECT_NE(Dat().find("\r\n\x8F"
                       "Sa Berg\r\n"),
            std::string::npos);  // code page 437 in the file
  // The path is followed by two line ends, the second being the empty comment's own line.
  EXPECT_TRUE(Dat().ends_with("\r\nC:\\REG\\TAMSEL.ARJ\r\n\r\n"));

  r = Run({"list"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(std::regex_match(
      r.out,
      std::regex("1\tJohn   Smith\t\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\tREG/TAMSEL\\.ARJ\t"
                 "Here'S Your Key\n"
                 "2\tÅSa Berg\t[-0-9 :]{19}\tC:\\\\REG\\\\TAMSEL\\.ARJ\t\n")))
      << r.out;
  // The search ignores case: SMITH finds John   Smith and leaves out the second flag, hence the
  // single line counted below.
  r = Run({"list", "SMITH"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("1\tJohn   Smith\t")) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
  r = Run({"list", "nobody"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
}

TEST_F(DalwaddCommands, WrongArgumentsAndFilesGiveTheirExitCodesAndWriteNothing) {
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string err;
  } cases[] = {
      {{"add", "John Smith", "reg/nosuch.arj"}, 3, "reg/nosuch.arj: not an existing"},
      {{"add", "John Smith", "reg"}, 3, "not an existing, readable plain file"},
      {{"add", "John Smith", "pipe"}, 3, "not an existing, readable plain file"},
      {{"add", "John Smith", "/dev/zero"}, 3, "not an existing, readable plain file"},
      {{"add", "John Smith", "reg/*.arj"}, 3, "not an existing, readable plain file"},
      {{"add", "   ", "reg/tamsel.arj"}, 2, "NAME is empty"},
      {{"add", "John\r\nSmith", "reg/tamsel.arj"}, 2, "no control characters"},
      {{"add", "John Smith", "reg/tamsel.arj", "a\tb"}, 2, "no control characters"},
      {{"add", "John ☃", "reg/tamsel.arj"}, 2, "NAME has a character that code page 437 lacks"},
      {{"add", "John ☺", "reg/tamsel.arj"}, 2, "NAME has a character that code page 437 lacks"},
      // Latin-1 from a terminal set to another character set: no UTF-8 at all.
      {{"add", "J\xE9r\xF4me", "reg/tamsel.arj"}, 2, "NAME is not valid UTF-8"},
      {{"add", "John", "reg/tamsel.arj", "caf\xE9"}, 2, "COMMENT is not valid UTF-8"},
      {{"list", "\xC3"}, 2, "TEXT is not valid UTF-8"},
      {{"list", "\xC0\xAF"}, 2, "TEXT is not valid UTF-8"},  // an overlong "/"
      {{"remove", "Zo\xEB"}, 2, "NAME is not valid UTF-8"},
      {{"log", "\xED\xA0\x80"}, 2, "TEXT is not valid UTF-8"},  // a surrogate
      {{"add", "John Smith"}, 2, "add takes NAME PATH [COMMENT]"},
      {{"add", "a", "reg/tamsel.arj", "c", "d"}, 2, "add takes NAME PATH [COMMENT]"},
      {{"list", "a", "b"}, 2, "list takes [TEXT]"},
      {{"remove"}, 2, "remove takes NAME|NUMBER"},
      {{"remove", "John Smith"}, 1, "no flag John Smith"},
      {{"list"}, 1, ""},
      {{"log"}, 1, ""},
      {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.front() + " " + (c.words.size() > 1 ? c.words[1] : ""));
    const Result r = Run(c.words);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "DALWICK.DAT"));
    EXPECT_FALSE(fs::exists(dir_ / "DALWICK.BAK"));
  }
  // A DALWICK.DAT that is a folder cannot be read or written.
  fs::create_directory(dir_ / "DALWICK.DAT");
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"add", "John Smith", "reg/tamsel.arj"},
        {"list"},
        {"remove", "1"}}) {
    SCOPED_TRACE(words.front());
    const Result r = Run(words);
    EXPECT_EQ(r.status, 4) << r.err;
    EXPECT_NE(r.err.find("DALWICK.DAT"), std::string::npos) << r.err;
  }
}

TEST_F(DalwaddCommands, RemoveByNumberOrNameKeepsTheOldFileInTheBackup) {
  const std::string flags =
      FlagLines("John Smith", "C:\\A.ZIP", "One") + FlagLines("Mary Jones", "C:\\B.ZIP", "Two") +
      FlagLines("JOHN SMITH", "C:\\C.ZIP", "Three") + FlagLines("Al Green", "C:\\D.ZIP", "Four");
  std::ofstream(dir_ / "DALWICK.DAT", std::ios::binary) << flags;
  // A name removes every flag that bears it, whatever the case, here the first and the third. The
  // numbers printed are those from before the removal, 1 and 3.
  Result r = Run({"remove", "john smith"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "1\tJohn Smith\t1994-03-07 21:05:33\tC:\\A.ZIP\tOne\n"
            "3\tJOHN SMITH\t1994-03-07 21:05:33\tC:\\C.ZIP\tThree\n");
  EXPECT_EQ(Dat(), FlagLines("Mary Jones", "C:\\B.ZIP", "Two") +
                       FlagLines("Al Green", "C:\\D.ZIP", "Four"));
  EXPECT_EQ(ReadFile(dir_ / "DALWICK.BAK"), flags);

  // Numbers are counted afresh on each run: with both Smiths gone, Mary Jones is 1 and Al Green,
  // once the fourth, is 2.
  r = Run({"remove", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2\tAl Green\t1994-03-07 21:05:33\tC:\\D.ZIP\tFour\n");
  EXPECT_EQ(Dat(), FlagLines("Mary Jones", "C:\\B.ZIP", "Two"));
  const std::string backup = ReadFile(dir_ / "DALWICK.BAK");
  // Nothing to remove: both files stay as they are.
  for (const char* word : {"2", "0", "Al", "99999999999"}) {
    SCOPED_TRACE(word);
    r = Run({"remove", word});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Dat(), FlagLines("Mary Jones", "C:\\B.ZIP", "Two"));
    EXPECT_EQ(ReadFile(dir_ / "DALWICK.BAK"), backup);
  }
  // A read-only DALWICK.DAT is not rewritten (unless root, who may write it).
  if (geteuid() != 0) {
    // TearDown can still delete the file, since that takes write permission on the folder and not
    // on the file.
    fs::permissions(dir_ / "DALWICK.DAT", fs::perms::owner_read);
    r = Run({"remove", "1"});
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(Dat(), FlagLines("Mary Jones", "C:\\B.ZIP", "Two"));
  }
}

TEST_F(DalwaddCommands, LogPrintsTheDeliveriesWhoseNameOrPathHoldsTheText) {
  std::ofstream(dir_ / "DALWICK.LOG", std::ios::binary)
      << "John Smith Downloaded C:\\REG\\KEY.ZIP On 03-07-1994 At 21:05:33.\r\n"
      << "Mary Jones Downloaded C:\\REG\\B.ZIP On 03-08-1994 At 10:00:00.\r\n"
      << "a line that is no delivery\r\n"
      << "\x8F"
         "sa Berg Downloaded C:\\C.ZIP On 03-09-1994 At 11:00:01.\r\n";
  Result r = Run({"log"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "John Smith\tC:\\REG\\KEY.ZIP\t1994-03-07 21:05:33\n"
            "Mary Jones\tC:\\REG\\B.ZIP\t1994-03-08 10:00:00\n"
            "a line that is no delivery\n"
            "Åsa Berg\tC:\\C.ZIP\t1994-03-09 11:00:01\n");
  struct Case {
    std::string text, out;
  } cases[] = {
      {"mary", "Mary Jones\tC:\\REG\\B.ZIP\t1994-03-08 10:00:00\n"},
      {"smith john", "John Smith\tC:\\REG\\KEY.ZIP\t1994-03-07 21:05:33\n"},
      {"key.zip", "John Smith\tC:\\REG\\KEY.ZIP\t1994-03-07 21:05:33\n"},
      {"åsa", "Åsa Berg\tC:\\C.ZIP\t1994-03-09 11:00:01\n"},
      {"1994", ""},  // the date is no name and no path
      {"nobody", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    r = Run({"log", c.text});
    EXPECT_EQ(r.status, c.out.empty() ? 1 : 0);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(DalwaddCommands, OptionsBeforeTheCommandAndUsageErrorsThatWriteNothing) {
  struct Case {
    std::vector<std::string> words;
    int status;
    std::string out;  // a regular expression
    std::string err;
  } cases[] = {
      {{"-h"},
       0,
       "Usage: dalwadd \\[--dir FOLDER\\][^]*\n  add NAME PATH \\[COMMENT\\] [^]*"
       "Exit codes: 0 done[^]*",
       ""},
      {{"--help"}, 0, "Usage: dalwadd [^]*", ""},
      {{"--dir", "nowhere", "--help"}, 0, "Usage: dalwadd [^]*", ""},
      {{"-V"}, 0, "dalwadd \\(Dalwick\\) [0-9][0-9.]*\nLicense MIT[^\n]*\n[^]*", ""},
      {{"--version"}, 0, "dalwadd \\(Dalwick\\) [0-9][0-9.]*\nLicense MIT[^\n]*\n[^]*", ""},
      {{"--chek"}, 2, "", "dalwadd: unknown option '--chek'\nTry 'dalwadd --help'.\n"},
      {{"--HELP"}, 2, "", "dalwadd: unknown option '--HELP'\nTry 'dalwadd --help'.\n"},
      {{"-x"}, 2, "", "dalwadd: unknown option '-x'\nTry 'dalwadd --help'.\n"},
      {{"-"}, 2, "", "dalwadd: unknown option '-'\nTry 'dalwadd --help'.\n"},
      {{"-H", "list"}, 2, "", "dalwadd: unknown option '-H'\nTry 'dalwadd --help'.\n"},
      {{"--dir"}, 2, "", "dalwadd: --dir needs a FOLDER\nTry 'dalwadd --help'.\n"},
      {{"--dir="}, 2, "", "dalwadd: --dir needs a FOLDER\nTry 'dalwadd --help'.\n"},
      {{"--dir", "nowhere", "list"}, 4, "", "dalwadd: --dir nowhere: No such file or directory\n"},
      // After the command every word is an argument; "--" ends the options.
      {{"list", "--version"}, 1, "", ""},
      {{"list", "-x"}, 1, "", ""},
      {{"--", "list"}, 1, "", ""},
      {{"--", "-x"}, 2, "", "dalwadd: unknown command '-x'\nTry 'dalwadd --help'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.front() + (c.words.size() > 1 ? " " + c.words[1] : ""));
    const Result r = Run(c.words);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << r.out;
    EXPECT_EQ(r.err, c.err);
    // Nothing written: no flag file, no backup, no error log.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // reg/
  }
}

// dalwadd run from another folder: --dir, --dir=, DALWICK_DIR, and --dir over DALWICK_DIR.
TEST_F(DalwaddCommands, TheDoorsFolderFromAnywhere) {
  const fs::path elsewhere = dir_ / "elsewhere";
  fs::create_directory(elsewhere);
  const auto run = [&](const std::string& env, const std::vector<std::string>& words) {
    std::string command =
        "cd " + Quoted(elsewhere.string()) + " && " + env + " " + Quoted(BinDir() + "/dalwadd");
    for (const std::string& word : words) command.append(" ").append(Quoted(word));
    command += " </dev/null >" + Quoted((dir_ / ".out").string()) + " 2>&1";
    const int status = std::system(command.c_str());
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadFile(dir_ / ".out");
    fs::remove(dir_ / ".out");
    return result;
  };
  // A relative PATH is checked from the door's folder, where the door will look for it.
  Result r = run("", {"--dir", dir_.string(), "add", "John Smith", "reg/tamsel.arj"});
  EXPECT_EQ(r.status, 0) << r.out;
  r = run("", {"--dir=" + dir_.string(), "add", "Mary Jones", "reg/tamsel.arj"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_FALSE(fs::exists(elsewhere / "DALWICK.DAT"));
  r = run("DALWICK_DIR=" + Quoted(dir_.string()), {"list", "mary"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with("2\tMary Jones\t")) << r.out;
  r = run("DALWICK_DIR=" + Quoted(dir_.string()), {"remove", "john smith"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::exists(dir_ / "DALWICK.BAK"));
  // --dir wins over DALWICK_DIR; the folder it names holds no flags.
  r = run("DALWICK_DIR=" + Quoted(dir_.string()), {"--dir", elsewhere.string(), "list"});
  EXPECT_EQ(r.status, 1) << r.out;
  r = run("DALWICK_DIR=/nonexistent/folder", {"list"});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.out, "dalwadd: DALWICK_DIR /nonexistent/folder: No such file or directory\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 0);
}

// The door's table of names and the callers they name: `remove NAME` takes
// exactly the flags the door would offer the caller NAME, and `list NAME`
// finds every one of them, code page 437 letters in any case included.
TEST_F(DalwaddCommands, NamesMatchAsTheDoorMatchesThem) {
  for (const common::CallerNameCase& c : common::CallerNameCases()) {
    const std::string user = common::TrimBlanks(c.user);
    // A BBS gives the full name's first word as the first name.
    if (user.empty() || user.substr(0, user.find(' ')) != common::TrimBlanks(c.first)) continue;
    SCOPED_TRACE(c.line + " / " + c.user);
    const std::string flags = FlagLines(c.line, "C:\\A.ZIP", "");
    std::ofstream(dir_ / "DALWICK.DAT", std::ios::binary) << flags;
    const std::string asTyped = common::Cp437TextToUtf8(c.user);
    Result r = Run({"list", asTyped});
    if (c.names) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_TRUE(r.out.starts_with("1\t" + common::Cp437TextToUtf8(c.line) + "\t")) << r.out;
    }
    r = Run({"remove", asTyped});
    EXPECT_EQ(r.status, c.names ? 0 : 1) << r.err;
    EXPECT_EQ(Dat(), c.names ? "" : flags);
    fs::remove(dir_ / "DALWICK.DAT");
    fs::remove(dir_ / "DALWICK.BAK");
  }
}

// `dalwadd remove` killed while it copies DALWICK.DAT to DALWICK.BAK, after
// the copy's first, second, fourth ... block: the backup is the old one or the
// whole new one, never a part, and DALWICK.DAT changes only once the backup
// is whole. The kills are timed by the folder's own events (inotify).
TEST_F(DalwaddCommands, AKillDuringTheBackupLeavesTheOldBackupOrTheNewOne) {
  std::string flags;
  for (int i = 0; i < 60000; ++i) {
    flags += FlagLines("Caller Number " + std::to_string(i), "C:\\REG\\KEY.ZIP", "A Comment");
  }
  const std::string withoutFirst =
      flags.substr(FlagLines("Caller Number 0", "C:\\REG\\KEY.ZIP", "A Comment").size());
  const std::string oldBackup = "an older backup\r\n";
  bool killedInsideTheCopy = false;
  for (int writes : {1, 2, 4, 8}) {
    SCOPED_TRACE("killed after write " + std::to_string(writes));
    std::ofstream(dir_ / "DALWICK.DAT", std::ios::binary | std::ios::trunc) << flags;
    std::ofstream(dir_ / "DALWICK.BAK", std::ios::binary | std::ios::trunc) << oldBackup;
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dir_.c_str(), IN_MODIFY), 0);
    Child dalwadd({BinDir() + "/dalwadd", "remove", "1"}, {"PATH=/usr/bin:/bin"}, dir_, {});
    const int exited = static_cast<int>(syscall(SYS_pidfd_open, dalwadd.Pid(), 0));
    ASSERT_GE(exited, 0);
    // Writes to anything but DALWICK.DAT: the backup (or its temporary) being filled.
    int seen = 0;
    bool ended = false;
    while (seen < writes && !ended) {
      pollfd fds[2] = {{watch, POLLIN, 0}, {exited, POLLIN, 0}};
      ASSERT_GT(poll(fds, 2, 30000), 0) << "dalwadd neither wrote nor ended";
      ended = (fds[1].revents & POLLIN) != 0;
      alignas(inotify_event) char buffer[8192];
      for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(at);
          if (event->len > 0 && std::string(event->name) != "DALWICK.DAT") ++seen;
          at += sizeof(inotify_event) + event->len;
        }
      }
    }
    kill(dalwadd.Pid(), SIGKILL);
    ASSERT_TRUE(dalwadd.Wait());
    close(exited);
    close(watch);
    const std::string backup = ReadFile(dir_ / "DALWICK.BAK");
    const std::string dat = Dat();
    EXPECT_TRUE(backup == oldBackup || backup == flags)
        << "a backup of " << backup.size() << " bytes of " << flags.size();
    EXPECT_TRUE(dat == flags || dat == withoutFirst) << dat.size();
    if (dat != flags) {
      EXPECT_EQ(backup, flags);  // the flag file changes only after the backup
    }
    killedInsideTheCopy = killedInsideTheCopy || backup == oldBackup;
  }
  // At least one kill came before the backup was in place, inside the copy.
  EXPECT_TRUE(killedInsideTheCopy);
}

// `dalwadd add` in a loop in one process while another removes: every added
// flag is there at the end, every removed one gone.
TEST_F(DalwaddCommands, AddsDuringRemovesAreNeverLost) {
  constexpr int kOld = 30, kNew = 120;
  std::string flags;
  for (int i = 1; i <= kOld; ++i) flags += FlagLines("Old " + std::to_string(i), "C:\\A.ZIP", "");
  std::ofstream(dir_ / "DALWICK.DAT", std::ios::binary) << flags;
  const std::string loop = "cd " + Quoted(dir_.string()) + " && for i in $(seq 1 " +
                           std::to_string(kNew) + "); do " + Quoted(BinDir() + "/dalwadd") +
                           " add \"New $i\" reg/tamsel.arj || echo failed $i; done >adds.log 2>&1";
  const pid_t adder = StartScript(loop);
  ASSERT_GT(adder, 0);
  int removes = 0;
  // Removing by name keeps each target fixed while the numbers shift. It also needs whole-name
  // matching: if Old 1 took Old 10 to Old 19 with it, the later removes of those would return 1.
  for (int i = 0; i < kOld; ++i) {
    const Result r = Run({"remove", "Old " + std::to_string(i + 1)});
    EXPECT_EQ(r.status, 0) << r.err;
    removes += r.status == 0;
  }
  EXPECT_EQ(WaitForScript(adder), 0);
  EXPECT_EQ(ReadFile(dir_ / "adds.log"), "");
  const Result list = Run({"list"});
  // A multiset keeps duplicates, so the total of 120 together with a count of one for each new
  // name rules out lost flags, doubled flags and leftover old ones.
  std::multiset<std::string> names;
  std::istringstream lines(list.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t tab = line.find('\t');
    // Takes the second field: in "1\tNew 1\t..." the tabs are at 1 and 7, so five characters are
    // cut from position 2.
    names.insert(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1));
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kNew)) << list.out;
  for (int i = 1; i <= kNew; ++i) EXPECT_EQ(names.count("New " + std::to_string(i)), 1u) << i;
  EXPECT_EQ(removes, kOld);
}

// The windowed purge, keeping every flag, while another dalwadd keeps adding:
// the flags added during the purge, its final commit included, are all kept.
TEST_F(DalwaddCommands, AddsDuringAPurgeAreKept) {
  std::string flags;
  for (int i = 1; i <= 3; ++i) flags += FlagLines("Old " + std::to_string(i), "C:\\A.ZIP", "");
  std::ofstream(dir_ / "DALWICK.DAT", std::ios::binary) << flags;
  TmuxSession::Options options;
  options.command = {BinDir() + "/dalwadd"};
  options.env = {{"TERM", "tmux-256color"}};
  options.workDir = dir_.string();
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.Started());
  ASSERT_TRUE(tmux.WaitFor("Press Any Key To Continue!", 15s)) << tmux.Capture();
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("Main Menu", 15s)) << tmux.Capture();
  tmux.SendText("p");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitFor("<X> To Eliminate! <E/X/>:", 15s)) << tmux.Capture();

  // Adds run from the first flag shown until well after the purge is over.
  const std::string loop = "cd " + Quoted(dir_.string()) +
                           " && i=0; while [ ! -e stop ] || [ $i -lt 20 ]; do i=$((i+1)); " +
                           Quoted(BinDir() + "/dalwadd") +
                           " add \"New $i\" reg/tamsel.arj || echo failed $i; done >adds.log 2>&1;"
                           " echo $i >count";
  // The loop ends only once the stop file exists and at least 20 flags have been added, so a quick
  // purge still meets a fair number of adds. It writes the final number to count as its last act.
  const pid_t adder = StartScript(loop);
  ASSERT_GT(adder, 0);
  // Whatever happens below, the adds stop.
  struct StopAdds {
    fs::path stop;
    pid_t pid;
    // A failed ASSERT returns from the test at once. This destructor still runs then, before
    // TearDown, so the loop is not left adding to a folder that is being deleted.
    ~StopAdds() {
      std::ofstream(stop) << "";
      if (pid > 0) WaitForScript(pid);
    }
  } stopAdds{dir_ / "stop", adder};
  // Only the three flags present when the purge began are expected to be offered, although more
  // arrive meanwhile.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(tmux.WaitFor("<X> To Eliminate! <E/X/>:", 15s)) << tmux.Capture();
    tmux.SendKeys({"Enter"});  // keep; a second Enter during the dissolve keeps the next at once
    if (i < 2) {
      // The old prompt has to leave the screen first, or the next WaitFor would match it and send
      // Enter too early. After the third flag no further prompt comes, so there is nothing to wait
      // for.
      ASSERT_TRUE(tmux.WaitUntil(
          [&] { return tmux.Capture().find("<X> To Eliminate! <E/X/>:") == std::string::npos; }));
    }
  }
  ASSERT_TRUE(tmux.WaitFor("Last Caller Record Found!", 15s)) << tmux.Capture();
  std::ofstream(dir_ / "stop") << "";
  EXPECT_EQ(WaitForScript(adder), 0);
  // The loop has been waited for, so the destructor must not wait for the same pid again.
  stopAdds.pid = -1;
  EXPECT_EQ(ReadFile(dir_ / "adds.log"), "");
  const int added = std::stoi(ReadFile(dir_ / "count"));
  const std::string dat = Dat();
  // The kept flags must come first and byte for byte as they were, with the added ones after them.
  EXPECT_TRUE(dat.starts_with(flags)) << dat.substr(0, 400);
  for (int i = 1; i <= added; ++i) {
    // The line ends on both sides keep New 1 from being satisfied by New 10.
    EXPECT_NE(dat.find("\r\nNew " + std::to_string(i) + "\r\n"), std::string::npos) << i;
  }
  // Only the beginning is compared, as the backup may also hold flags added before it was made.
  EXPECT_EQ(ReadFile(dir_ / "DALWICK.BAK").substr(0, flags.size()), flags);
  ASSERT_TRUE(tmux.WaitFor("Main Menu", 15s)) << tmux.Capture();
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(tmux.WaitForExit(15s), 0);
}

TEST(DalwaddAndTheDoor, TheDoorOffersAFlagThatDalwaddAddWrote) {
  VisitHarness door;  // works in its own folder, where DOOR.SYS names John Smith
  // The harness must exist before this call, because current_path() is then its folder and the
  // flag lands in the DALWICK.DAT that the door reads. The name is given in capitals, and add's
  // own capitalising turns it into John Smith.
  const Result r = Dalwadd(fs::current_path(), {"add", "JOHN SMITH", door.KeyPath(), "your key"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The question comes only when the door has found a flag for the caller, and answering N ends
  // the visit without a transfer.
  EXPECT_EQ(door.Visit({{kPressEnter, "\r"}, {kQuestion, "N"}}), 0);
  EXPECT_NE(door.line.received.find("John Smith"), std::string::npos);
  EXPECT_NE(door.line.received.find(kQuestion), std::string::npos);
}

}  // namespace
}  // namespace dalwick::testing

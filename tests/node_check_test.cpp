// The built dalwick's --check, --help and --version on real node folders:
// one line per item, the broken item named, exit 0 only when all hold, and
// nothing written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;

// The first ten lines of a DOOR.SYS: port, speeds, node, toggles, the caller.
constexpr const char* kDoorSys =
    "COM1:\r\n38400\r\n8\r\n7\r\n38400\r\nY\r\nN\r\nN\r\nN\r\nJohn Smith\r\n";

// A file that is missing or can't be opened gives an empty string, the same as an empty file, so a
// caller that must tell them apart has to test for existence first. Binary mode keeps each CRLF as
// it is on disk.
std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Creates the file or replaces its whole contents; the folder must exist already. The unnamed
// stream is closed at the end of the statement, so the bytes are in the file before the next line
// starts a program that reads them.
void Put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The outcome of one run by Dalwick(): the exit status, or -1 when the shell did not end normally,
// and standard output and standard error merged in one text.
struct Ran {
  int status = -1;
  std::string out;
};

// A node folder as a sysop sets one up: DALWICK.CFG naming a DOOR.SYS through
// %PCBNODE%, DALWICK.DAT with one flag whose file exists.
class NodeCheck : public ::testing::Test {
 protected:
  // Builds a node on which --check finds nothing wrong, so that a test can break one thing and put
  // it down to that. The folder node7 has to be made before DOOR.SYS is put in it. Paths are
  // absolute, because the temporary folder has a new name for each test.
  NodeCheck() {
    char pattern[] = "/tmp/dalwick-check-XXXXXX";
    root_ = mkdtemp(pattern);
    node_ = root_ / "node";
    fs::create_directories(node_ / "node7");
    Put(node_ / "node7" / "DOOR.SYS", kDoorSys);
    Put(node_ / "KEY.ZIP", "key");
    // The marker is written literally and left for dalwick to fill in. Dalwick() sets PCBNODE=7,
    // so node%PCBNODE% becomes node7, the folder made above.
    Put(node_ / "DALWICK.CFG",
        (node_ / "node%PCBNODE%" / "DOOR.SYS").string() + "\r\nCheck BBS\r\nSam\r\nSysop\r\n");
    Put(node_ / "DALWICK.DAT", std::string(79, '-') + "\r\nJohn Smith\r\nFlag Was Created On: " +
                                   "12-24-2026 At: 09:00:00.\r\n" + (node_ / "KEY.ZIP").string() +
                                   "\r\nYour Key\r\n");
  }
  // Runs after a failed or skipped test too, and takes out.txt along, since that lies in root_
  // beside the node.
  ~NodeCheck() override { fs::remove_all(root_); }

  // Runs dalwick with `args` in the node folder; its output goes outside it.
  // The locale and the other markers' variables are the test's own.
  Ran Dalwick(const std::string& args, const std::string& env = "") {
    const fs::path out = root_ / "out.txt";
    // The words in env come after the fixed settings and so win over them: PCBNODE= in a case
    // empties the 7 set here. The shell splits env at blanks, so one string can hold several
    // settings, but a value can't hold a blank. Even PATH=/nonexistent leaves dalwick startable,
    // because it is named by its path.
    const std::string command = "cd " + node_.string() +
                                " && env -u LC_ALL -u LC_CTYPE -u LANG -u WCNODEID -u PCBDIR "
                                "PCBNODE=7 DALWICK_COM1=" +
                                modem_.slavePath + " DALWICK_DSZ=" + BinDir() + "/dszlrz " + env +
                                " " + BinDir() + "/dalwick " + args + " >" + out.string() +
                                " 2>&1 </dev/null";
    // system() returns a wait status, not an exit code, so it has to be taken apart below. It
    // returns once the command has ended, which makes out.txt complete when it is read.
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out)};
  }

  // A snapshot to compare before and after a run: one entry per path below the node, with its
  // size, or 0 for what is not a regular file. A file added, removed or resized changes the set; a
  // rewrite of equal length does not. Being a set, it does not depend on the order in which the
  // folder is listed.
  std::set<std::string> NodeFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(node_)) {
      names.insert(entry.path().string() + " " +
                   std::to_string(entry.is_regular_file() ? fs::file_size(entry.path()) : 0));
    }
    return names;
  }

  // root_ is the temporary folder that the destructor removes; node_ is the folder inside it where
  // dalwick runs and which NodeFiles() lists.
  fs::path root_, node_;
  // COM1's device: a pty stands in for the modem's serial port.
  PtyPair modem_ = OpenPty();
};

TEST_F(NodeCheck, AGoodNodeIsAllOkAndNothingIsWritten) {
  // Taken before the run, so that the last expectation can show that the check left no log, lock
  // or other new file in the node.
  const std::set<std::string> before = NodeFiles();
  const Ran run = Dalwick("--check DALWICK.CFG");
  EXPECT_EQ(run.status, 0) << run.out;
  std::istringstream lines(run.out);
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    EXPECT_TRUE(line.ends_with(": OK")) << line;
  }
  // With no output at all the loop above would pass without testing a line; this lower bound rules
  // that out without fixing the exact number of rows.
  EXPECT_GE(count, 10);
  // The row shows the path with 7 in place of %PCBNODE%, which proves that the marker was filled
  // in before the file was looked for.
  EXPECT_NE(run.out.find("drop file " + (node_ / "node7" / "DOOR.SYS").string() + ": OK"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(NodeFiles(), before);
}

TEST_F(NodeCheck, ADoor32SysNodeNamesTheHandleTheHostLeavesOpen) {
  Put(node_ / "node7" / "DOOR32.SYS",
      "2\r\n5\r\n38400\r\nHost 1.0\r\n1\r\nJohn Smith\r\nJS\r\n100\r\n60\r\n1\r\n7\r\n");
  Put(node_ / "DALWICK.CFG",
      (node_ / "node%PCBNODE%" / "DOOR32.SYS").string() + "\r\nCheck BBS\r\nSam\r\nSysop\r\n");
  const Ran run = Dalwick("--check DALWICK.CFG");
  // A line that can't be checked yet does not count as broken, so the exit status stays 0 although
  // that row does not end in OK.
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("caller's line: the socket 5 the host leaves open (DOOR32.SYS comm type "
                         "2, telnet): not checked (known only when the BBS starts the door)"),
            std::string::npos)
      << run.out;
}

TEST_F(NodeCheck, SaysWhichTerminalTheSysopsScreenWouldTake) {
  // --check run on a terminal that an ssh login left its mark on: on its
  // standard input, or as its controlling terminal only.
  struct Case {
    const char* name;
    // A script for sh -c, whose next argument becomes $0, here the path of dalwick. The exec
    // replaces the shell, so the status read at the end is dalwick's own.
    const char* start;
    const char* terminal;
  } cases[] = {
      {"standard input", "exec \"$0\" --check DALWICK.CFG", "standard input's terminal"},
      {"the controlling terminal", "exec \"$0\" --check DALWICK.CFG </dev/null",
       "the door's controlling terminal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own pty, so the text read back can't come from the case before, and
    // SSH_TTY names exactly this terminal.
    PtyPair pty = OpenPty();
    ASSERT_TRUE(pty.slave);
    // getenv() returns null when PATH is not set, and a std::string can't be built from null; an
    // empty PATH is passed then.
    const char* path = std::getenv("PATH");
    // The pty is handles 0, 1 and 2 and also the controlling terminal. In the second case the
    // script points standard input at /dev/null, so the controlling terminal is the one left to be
    // named in the row.
    Child check(
        {"/bin/sh", "-c", c.start, BinDir() + "/dalwick"},
        {"TERM=xterm", "SSH_TTY=" + pty.slavePath, "PCBNODE=7", "DALWICK_COM1=" + modem_.slavePath,
         "DALWICK_DSZ=" + BinDir() + "/dszlrz", std::string("PATH=") + (path ? path : "")},
        node_, {{pty.slave.get(), 0}, {pty.slave.get(), 1}, {pty.slave.get(), 2}},
        /*controllingTerminal=*/true);
    // One printed row, broken up only in the source. It ends in OK: refusing a remote login's
    // terminal as the sysop's screen is a correct outcome and not a broken item.
    const std::string row =
        std::string("the sysop's screen: none: ") + c.terminal + " " + pty.slavePath +
        " is a remote login's (SSH_TTY names it), so it is not taken for the sysop's screen (no "
        "status rows, sysop "
        "keys, chat or shell there; dalwick attach still shows the node); set "
        "DALWICK_LINE=stdio if that terminal is the caller's, or DALWICK_SYSOP_TERMINAL=yes if "
        "it is the sysop's own: OK";
    const std::string messages =
        "(standard error is a remote login's terminal): OK";  // the messages' row
    // The messages' row is the text to wait for, so the sysop's screen row has to come before it
    // to be in what was read. If the wait ends without it, the expectations below fail and print
    // what did arrive.
    const std::string said = ReadUntil(pty.master.get(), messages);
    EXPECT_NE(said.find(row), std::string::npos) << said;
    EXPECT_NE(said.find("the door's messages: "), std::string::npos) << said;
    EXPECT_NE(said.find(messages), std::string::npos) << said;
    EXPECT_EQ(check.Wait(), 0);
  }
}

TEST_F(NodeCheck, ALineKnownOnlyAtTheVisitIsNotCheckedAndTheDoorsOwnRulesJudgeTheRest) {
  // Made for the FIFO case in the table. It lies in the node folder, so it is removed with it.
  ASSERT_EQ(mkfifo((node_ / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string env;
    int status;
    std::string row;
  };
  const Case cases[] = {
      {"stdio", "DALWICK_LINE=stdio", 0,
       "caller's line: standard input and output (DALWICK_LINE=stdio): not checked (known only "
       "when the BBS starts the door)"},
      {"a handle not open now", "DALWICK_LINE=fd:987", 0,
       "caller's line: the handle 987 the BBS leaves open (DALWICK_LINE=fd:987): not checked "
       "(known only when the BBS starts the door)"},
      {"a pty", "DALWICK_LINE=" + modem_.slavePath, 0,
       "caller's line: the device " + modem_.slavePath + " (DALWICK_LINE=" + modem_.slavePath +
           "): OK"},
      {"/dev/zero", "DALWICK_LINE=/dev/zero", 1,
       "caller's line: the device /dev/zero (DALWICK_LINE=/dev/zero): a device that is no terminal "
       "(such as /dev/zero), not a serial device"},
      {"/dev/null", "DALWICK_LINE=/dev/null", 1,
       "caller's line: the device /dev/null (DALWICK_LINE=/dev/null): /dev/null, not a serial "
       "device"},
      {"a FIFO", "DALWICK_LINE=" + (node_ / "fifo").string(), 1,
       "caller's line: the device " + (node_ / "fifo").string() +
           " (DALWICK_LINE=" + (node_ / "fifo").string() + "): a FIFO, not a serial device"},
      {"no handle number", "DALWICK_LINE=fd:three", 1,
       "caller's line: the handle three the BBS leaves open (DALWICK_LINE=fd:three): \"three\" is "
       "no handle number"},
      {"a TCP connection", "DALWICK_LINE=tcp:127.0.0.1:2323", 0,
       "caller's line: a TCP connection to 127.0.0.1:2323 (DALWICK_LINE=tcp:127.0.0.1:2323): not "
       "checked (known only when the BBS starts the door)"},
      {"a TCP address without a port", "DALWICK_LINE=tcp:localhost", 1,
       "caller's line: a TCP connection to localhost (DALWICK_LINE=tcp:localhost): \"localhost\" "
       "is no HOST:PORT (a host and a port 1 to 65535)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran run = Dalwick("--check DALWICK.CFG", c.env);
    EXPECT_EQ(run.status, c.status) << run.out;
    // The line break added to the row pins its end. A "not checked" row that went on with ": OK",
    // or a problem with more text behind it, would not match.
    EXPECT_NE(run.out.find(c.row + "\n"), std::string::npos) << run.out;
  }
}

TEST_F(NodeCheck, ADoor32SysLineThatCanBeToldBadNowIsNamed) {
  // Written once for both cases, as it names the same drop file each time; the loop changes only
  // that file.
  Put(node_ / "DALWICK.CFG",
      (node_ / "node%PCBNODE%" / "DOOR32.SYS").string() + "\r\nCheck BBS\r\nSam\r\nSysop\r\n");
  struct Case {
    const char* name;
    // The first two lines of DOOR32.SYS, kept as text so that a case can hold any spelling, such
    // as "-4".
    std::string commType, handle;
    std::string row;
  };
  // One field is bad in each case, so the row can blame only that one: type 7 comes with the
  // ordinary handle 5, and handle -4 with the valid type 2.
  const Case cases[] = {
      {"comm type 7", "7", "5",
       "caller's line: DOOR32.SYS's line: comm type 7 is none of 0 (local), 1 (serial) and 2 "
       "(telnet)"},
      {"a negative handle", "2", "-4",
       "caller's line: DOOR32.SYS's line: comm type 2 names the handle -4: no handle number a "
       "program "
       "can have"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put(node_ / "node7" / "DOOR32.SYS",
        c.commType + "\r\n" + c.handle +
            "\r\n38400\r\nHost 1.0\r\n1\r\nJohn Smith\r\nJS\r\n100\r\n60\r\n1\r\n7\r\n");
    const Ran run = Dalwick("--check DALWICK.CFG");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(c.row + "\n"), std::string::npos) << run.out;
  }
}

TEST_F(NodeCheck, EachBrokenItemIsNamedInItsLine) {
  struct Case {
    const char* name;
    // Does the damage in the node folder it is given; it is an empty function where the fault lies
    // in env instead.
    std::function<void(const fs::path&)> breakIt;
    std::string env;
    std::string expected;  // the start of the failing line and its problem
  };
  // These texts are searched for anywhere in the output, so they hold just the part that names the
  // item and its problem, without the temporary folder's name in front.
  const Case cases[] = {
      {"missing drop file", [](const fs::path& n) { fs::remove(n / "node7" / "DOOR.SYS"); }, "",
       "/node7/DOOR.SYS: not found"},
      {"drop file that is a folder",
       [](const fs::path& n) {
         fs::remove(n / "node7" / "DOOR.SYS");
         fs::create_directory(n / "node7" / "DOOR.SYS");
       },
       "", "/node7/DOOR.SYS: not a plain file"},
      {"unknown format",
       [](const fs::path& n) {
         Put(n / "DALWICK.CFG",
             (n / "node7" / "DOOR.TXT").string() + "\r\nBBS\r\nSam\r\nSysop\r\n");
       },
       "", "drop file format: unknown: "},
      {"missing DALWICK.DAT", [](const fs::path& n) { fs::remove(n / "DALWICK.DAT"); }, "",
       "DALWICK.DAT in this folder: not found"},
      {"flagged file missing", [](const fs::path& n) { fs::remove(n / "KEY.ZIP"); }, "",
       "flag 1 (John Smith): file "},
      {"cut record",
       [](const fs::path& n) {
         // Appends one line to the five of the good flag, hence the 6 lines in the expected text:
         // a second record that stops after its first line.
         std::ofstream(n / "DALWICK.DAT", std::ios::app | std::ios::binary) << "Mary Jones\r\n";
       },
       "", "DALWICK.DAT: 6 lines: the last record is cut short"},
      {"no lrzsz on the PATH", [](const fs::path&) {}, "PATH=/nonexistent",
       "lrzsz's sz on the PATH: not found"},
      {"missing configuration file", [](const fs::path& n) { fs::remove(n / "DALWICK.CFG"); }, "",
       "DALWICK.CFG: not found"},
      {"drop file without a caller's name",
       [](const fs::path& n) { Put(n / "node7" / "DOOR.SYS", "COM1:\r\n38400\r\n"); }, "",
       "no caller's name"},
      {"a line device that is missing", [](const fs::path&) {}, "DALWICK_LINE=/dev/no-such-tty",
       "caller's line: the device /dev/no-such-tty (DALWICK_LINE=/dev/no-such-tty): not found"},
      {"missing driver", [](const fs::path&) {}, "DALWICK_DSZ=/nonexistent/dsz",
       "protocol driver /nonexistent/dsz: not found"},
  };
  // These two files hold the temporary folder's path, so their good contents are read back here;
  // DOOR.SYS and KEY.ZIP are restored from constants.
  const std::string good = Slurp(node_ / "DALWICK.CFG");
  const std::string goodFlags = Slurp(node_ / "DALWICK.DAT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.breakIt(node_);
    const Ran run = Dalwick("--check DALWICK.CFG", c.env);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
    // The one broken item fails; the rest still report.
    EXPECT_NE(run.out.find(": OK"), std::string::npos) << run.out;
    // One case turns DOOR.SYS into a folder, which Put() could not open for writing. remove_all
    // clears a file or a folder alike and does not mind when nothing is there.
    fs::remove_all(node_ / "node7" / "DOOR.SYS");
    // All four files are put back whatever the case changed, so a new case that touches another
    // file has to restore it here too, or the cases after it start from a broken node.
    Put(node_ / "node7" / "DOOR.SYS", kDoorSys);
    Put(node_ / "DALWICK.CFG", good);
    Put(node_ / "DALWICK.DAT", goodFlags);
    Put(node_ / "KEY.ZIP", "key");
  }
}

// The sysop's questions, each a node and the line --check must print for it
// ("@NODE@" stands for the node's folder), and whether the node holds.
TEST_F(NodeCheck, EachQuestionOfTheSysopIsAnsweredInItsLine) {
  // Serves as the building block for files with two flags and as the good contents restored after
  // each case.
  const std::string flag = Slurp(node_ / "DALWICK.DAT");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> setUp;
    std::string env;
    std::string line;    // printed whole
    int status;          // 0: the node holds
    std::string absent;  // printed nowhere
  };
  auto config = [](const std::string& pathLine) {
    return [pathLine](const fs::path& n) {
      Put(n / "DALWICK.CFG", (n / pathLine).string() + "\r\nCheck BBS\r\nSam\r\nSysop\r\n");
    };
  };
  auto caller = [](const std::string& name) {
    return [name](const fs::path& n) {
      Put(n / "node7" / "DOOR.SYS",
          "COM1:\r\n38400\r\n8\r\n7\r\n38400\r\nY\r\nN\r\nN\r\nN\r\n" + name + "\r\n");
    };
  };
  auto nothing = [](const fs::path&) {};
  const Case cases[] = {
      {"a marker's variable not set", config("node%WCNODEID%/DOOR.SYS"), "",
       "%WCNODEID% in line 1: WCNODEID is not set", 1, ""},
      {"a marker's variable empty", nothing, "PCBNODE=", "%PCBNODE% in line 1: PCBNODE is empty", 1,
       ""},
      {"a marker in lower case", config("node%pcbnode%/DOOR.SYS"),
       "PCBNODE=", "%PCBNODE% in line 1: PCBNODE is empty", 1, ""},
      {"the caller's flag and its file", nothing, "",
       "flag for \"John Smith\": flag 1 of DALWICK.DAT (line 1), file \"@NODE@/KEY.ZIP\": OK", 0,
       ""},
      {"the caller's flag behind another's",
       [&](const fs::path& n) {
         Put(n / "DALWICK.DAT",
             flag + flag.substr(0, 81) + "Mary Jones" + flag.substr(flag.find("\r\nFlag")));
         // The drop file has the name in capitals and the flag in mixed case, so this case also
         // shows that the match ignores case.
         caller("MARY JONES")(n);
       },
       "", "flag for \"MARY JONES\": flag 2 of DALWICK.DAT (line 6), file \"@NODE@/KEY.ZIP\": OK",
       0, ""},
      {"the caller's flag through the drive map",
       [](const fs::path& n) {
         // The flag names a DOS path. With DALWICK_DRIVE_C set to the node folder, C:\KEY.ZIP
         // leads to KEY.ZIP there, and the row must show both spellings.
         Put(n / "DALWICK.DAT", std::string(79, '-') +
                                    "\r\nJohn Smith\r\nFlag Was Created On: 12-24-2026 At: "
                                    "09:00:00.\r\nC:\\KEY.ZIP\r\nYour Key\r\n");
       },
       "DALWICK_DRIVE_C=@NODE@",
       "flag for \"John Smith\": flag 1 of DALWICK.DAT (line 1), file \"C:\\KEY.ZIP\" "
       "(@NODE@/KEY.ZIP): OK",
       0, ""},
      {"the caller's flagged file gone", [](const fs::path& n) { fs::remove(n / "KEY.ZIP"); }, "",
       "flag for \"John Smith\": flag 1 of DALWICK.DAT (line 1), file \"@NODE@/KEY.ZIP\": the file "
       "is not found",
       1, ""},
      {"no flag for the caller", caller("Al Smith"), "",
       "flag for \"Al Smith\" in DALWICK.DAT: none waits (the caller would be told there is no "
       "file)",
       0, ""},
      {"one flag", nothing, "", "flagged files (1 flag): OK", 0, "flags)"},
      {"two flags", [&](const fs::path& n) { Put(n / "DALWICK.DAT", flag + flag); }, "",
       "flagged files (2 flags): OK", 0, ""},
      {"one minute left",
       [](const fs::path& n) {
         Put(n / "node7" / "DOOR.SYS",
             std::string(kDoorSys) + "City\r\n1\r\n2\r\nPW\r\n10\r\n5\r\n01-01-27\r\n60\r\n1\r\n");
       },
       "", "drop file's caller \"John Smith\", 1 minute left: OK", 0, ""},
      {"an unknown telnet setting", nothing, "DALWICK_TELNET=maybe",
       "DALWICK_TELNET=maybe: not a known value (auto, on, off); the door takes auto", 1, ""},
      {"an unknown character set", nothing, "DALWICK_CHARSET=latin1",
       "DALWICK_CHARSET=latin1: not a known value (auto, cp437, utf8); the door takes auto", 1, ""},
      {"detection answered yes", nothing, "DALWICK_DETECT=yes",
       "DALWICK_DETECT=yes: not a known value (on, off); the door takes on", 1, ""},
      {"UTF-8 spelt as the locale spells it", nothing, "DALWICK_CHARSET=UTF-8",
       "DALWICK_CHARSET=UTF-8: OK", 0, ""},
      {"ON in capitals", nothing, "DALWICK_TELNET=ON", "DALWICK_TELNET=ON: OK", 0, ""},
      {"detection off on a UTF-8 host", nothing, "DALWICK_DETECT=off LANG=C.UTF-8",
       "DALWICK_DETECT=off with DALWICK_CHARSET left on auto: this host asks for UTF-8 "
       "(LANG=C.UTF-8), but without the terminal's answer every caller gets code page 437 "
       "(broken boxes on a UTF-8 terminal); set DALWICK_CHARSET=utf8 (or cp437), or "
       "DALWICK_DETECT=on",
       1, ""},
      {"detection off with the charset set", nothing,
       "DALWICK_DETECT=off DALWICK_CHARSET=utf8 LANG=C.UTF-8", "DALWICK_DETECT=off: OK", 0,
       "left on auto"},
      {"detection off on a host of another charset", nothing, "DALWICK_DETECT=off LANG=C",
       "DALWICK_DETECT=off: OK", 0, "left on auto"},
      {"a drive letter's folder missing", nothing, "DALWICK_DRIVE_D=/nonexistent/d",
       "DALWICK_DRIVE_D=/nonexistent/d: not found", 1, ""},
      {"a drive letter that names a file", nothing, "DALWICK_DRIVE_D=@NODE@/KEY.ZIP",
       "DALWICK_DRIVE_D=@NODE@/KEY.ZIP: not a folder", 1, ""},
      {"the attach folder missing", nothing, "DALWICK_ATTACH_DIR=/nonexistent/attach",
       "DALWICK_ATTACH_DIR=/nonexistent/attach: not found", 1, ""},
  };
  // Fills in the node's folder, which the table can leave as a marker. Each round replaces the
  // first marker found, 6 being the length of "@NODE@", until none is left; this ends because the
  // folder's own name does not contain the marker. It works on a copy, so the case is unchanged.
  auto withNode = [&](std::string text) {
    for (std::size_t at; (at = text.find("@NODE@")) != std::string::npos;) {
      text.replace(at, 6, node_.string());
    }
    return text;
  };
  const std::string good = Slurp(node_ / "DALWICK.CFG");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp(node_);
    const Ran run = Dalwick("--check DALWICK.CFG", withNode(c.env));
    EXPECT_EQ(run.status, c.status) << run.out;
    // The line break put before the output lets its very first row match too. With breaks on both
    // sides a row has to be equal to the expected line, not merely contain it.
    EXPECT_NE(("\n" + run.out).find("\n" + withNode(c.line) + "\n"), std::string::npos) << run.out;
    // Catches what a matching row can't show: "flags)" would betray a plural for a single flag,
    // and "left on auto" a warning that does not belong to this host. An empty text means there is
    // nothing to look for.
    if (!c.absent.empty()) {
      EXPECT_EQ(run.out.find(c.absent), std::string::npos) << run.out;
    }
    // Overwriting is enough here, as no case of this table puts a folder in the place of DOOR.SYS.
    Put(node_ / "node7" / "DOOR.SYS", kDoorSys);
    Put(node_ / "DALWICK.CFG", good);
    Put(node_ / "DALWICK.DAT", flag);
    Put(node_ / "KEY.ZIP", "key");
  }
}

// The door reads the settings by the same table, and says once on standard
// error what it does not understand.
TEST_F(NodeCheck, TheDoorTellsASettingItDoesNotUnderstandOnceOnStandardError) {
  // A run of the door itself, without --check. The empty DALWICK_CHARSET= has to count as auto,
  // since the second message below speaks of it as left on auto. Of the three settings, only the
  // first has an unknown value.
  const Ran run = Dalwick("DALWICK.CFG",
                          "DALWICK_TELNET=maybe DALWICK_DETECT=off DALWICK_CHARSET= LANG=C.UTF-8");
  // Counts how often a text occurs in the output. Moving on by one after each find keeps the loop
  // from finding the same place again.
  auto count = [&](const std::string& text) {
    int n = 0;
    for (std::size_t at = 0; (at = run.out.find(text, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // Exactly one is asked for, so both silence and a message repeated during the visit fail.
  EXPECT_EQ(count("dalwick: DALWICK_TELNET=maybe: not a known value (auto, on, off); the door "
                  "takes auto\n"),
            1)
      << run.out;
  EXPECT_EQ(count("dalwick: DALWICK_DETECT=off with DALWICK_CHARSET left on auto: this host asks "
                  "for UTF-8 (LANG=C.UTF-8)"),
            1)
      << run.out;
  // The counterpart: spellings in another case, or as a locale writes them, are known values. Any
  // mention of a DALWICK_ name in the output would be a complaint about one of them.
  const Ran understood = Dalwick("DALWICK.CFG", "DALWICK_TELNET=Off DALWICK_CHARSET=UTF-8");
  EXPECT_EQ(understood.out.find("DALWICK_"), std::string::npos) << understood.out;
}

TEST_F(NodeCheck, ADropFileThisUserCannotWriteBackFails) {
  if (geteuid() != 0) {
    // Replaces all permission bits, leaving the owner read access only: the file can still be
    // read, so what fails is writing it back.
    fs::permissions(node_ / "node7" / "DOOR.SYS", fs::perms::owner_read);
    const Ran run = Dalwick("--check DALWICK.CFG");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("DOOR.SYS: not writable by this user"), std::string::npos) << run.out;
    return;
  }
  // Root may write any file: check as the unprivileged user instead.
  if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "setpriv not found";
  // mkdtemp makes the folder for its owner alone; without this, user 65534 could not even enter it
  // to reach the node.
  fs::permissions(root_, fs::perms::all);
  // Reading is allowed to others as well, so that the other user gets as far as the write test.
  fs::permissions(node_ / "node7" / "DOOR.SYS",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::path out = root_ / "out.txt";
  // The shell opens out.txt before setpriv changes the user, so the output file needs no rights
  // for user 65534. This command sets PCBNODE but neither the modem's device nor the driver, so
  // other rows may fail as well.
  const std::string command = "cd " + node_.string() +
                              " && setpriv --reuid=65534 --regid=65534 --clear-groups env "
                              "PCBNODE=7 " +
                              BinDir() + "/dalwick --check DALWICK.CFG >" + out.string() + " 2>&1";
  const int status = std::system(command.c_str());
  // When that user can't enter the folder or start the program, the output says nothing about
  // DOOR.SYS. That tells something about the machine and not about the check, so the test is
  // skipped.
  if (!fs::exists(out) || Slurp(out).find("DOOR.SYS") == std::string::npos) {
    GTEST_SKIP() << "cannot run the check as user 65534 here: " << Slurp(out);
  }
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The status of 1 could also come from another item in this run; this row is what ties the
  // failure to the drop file.
  EXPECT_NE(Slurp(out).find("DOOR.SYS: not writable by this user"), std::string::npos)
      << Slurp(out);
}

TEST_F(NodeCheck, HelpAndVersionAnswerAsTheFirstWordOnlyAndWriteNothing) {
  // One snapshot covers both runs, as it is compared after the second.
  const std::set<std::string> before = NodeFiles();
  const Ran help = Dalwick("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: dalwick"), std::string::npos) << help.out;
  const Ran version = Dalwick("--version");
  EXPECT_EQ(version.status, 0);
  // A search from the back that starts at position 0 can match only there, so this asks whether
  // the output begins with "dalwick ", without naming a version.
  EXPECT_EQ(version.out.rfind("dalwick ", 0), 0u) << version.out;
  EXPECT_EQ(NodeFiles(), before);
}

}  // namespace
}  // namespace dalwick::testing

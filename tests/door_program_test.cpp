// The built dalwick as a program: what it says when it cannot work at all.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"

namespace {

using dalwick::testing::BinDir;

// Copies the stream buffer whole, line ends included. A file that cannot be opened gives an empty
// string rather than an error, so a missing err.txt shows up as a failed text check in the caller.
std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DoorProgram, LocalWithoutATerminalSaysSoAndEnds) {
  // A writable array, since mkdtemp puts the folder's real name over the X's in place.
  char pattern[] = "/tmp/dalwick-program-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  // The cd comes first, so out.txt and err.txt land in the test's folder. With TERM unset and
  // /dev/null as standard input, the program is given no terminal there.
  const std::string command = "cd " + dir.string() + " && env -u TERM " + BinDir() +
                              "/dalwick LOCAL </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code: it has to be a normal exit before
  // WEXITSTATUS means anything. A failed ASSERT leaves the test at once, and the temporary folder
  // then stays behind.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(Slurp(dir / "err.txt").find("LOCAL needs a terminal"), std::string::npos);
  std::filesystem::remove_all(dir);
}

// A node folder for the built door: DOOR.SYS on `port`, DALWICK.CFG, DALWICK.DAT.
std::filesystem::path Node(const std::string& port) {
  char pattern[] = "/tmp/dalwick-program-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  std::ofstream(dir / "DOOR.SYS", std::ios::binary)
      << port << "\r\n38400\r\n8\r\n1\r\n38400\r\nY\r\nN\r\nN\r\nN\r\nJohn Smith\r\n"
      << "Springfield\r\n555-1234\r\n555-5678\r\nSECRET\r\n100\r\n5\r\n12/20/93\r\n3600\r\n"
      << "60\r\nNG\r\n24\r\n";
  std::ofstream(dir / "DALWICK.CFG", std::ios::binary)
      << (dir / "DOOR.SYS").string() << "\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n";
  std::ofstream(dir / "DALWICK.DAT", std::ios::binary) << "";
  return dir;
}

TEST(DoorProgram, ALineThatWillNotOpenIsNamedOnStandardError) {
  const std::filesystem::path dir = Node("COM1:");
  // timeout exits with 124 when it has to end the door, so a door that hangs fails the check for
  // status 1 below instead of blocking the test run.
  const std::string command = "cd " + dir.string() +
                              " && env -u TERM DALWICK_LINE=/nonexistent/ttyDALWICK timeout 30 " +
                              BinDir() + "/dalwick DALWICK.CFG </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string err = Slurp(dir / "err.txt");
  // Compares the whole of standard error, so an extra line fails the test as much as a wrong word.
  EXPECT_EQ(err,
            "dalwick: caller's line: the device /nonexistent/ttyDALWICK "
            "(DALWICK_LINE=/nonexistent/ttyDALWICK): not found\n");
  std::filesystem::remove_all(dir);
}

TEST(DoorProgram, ALineThatCannotCarryACallerIsOneLineOnStandardErrorAndExitOne) {
  const std::filesystem::path dir = Node("COM1:");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::ofstream(dir / "file") << "x";
  // Comm type 2 and handle 987 are the first two lines; the last case below expects both numbers
  // back in its message.
  std::ofstream(dir / "DOOR32.SYS", std::ios::binary)
      << "2\r\n987\r\n38400\r\nHost 1.0\r\n1\r\nJohn Smith\r\nJS\r\n100\r\n60\r\n1\r\n1\r\n";
  std::ofstream(dir / "DOOR32.CFG", std::ios::binary)
      << (dir / "DOOR32.SYS").string() << "\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n";
  const std::string fifo = (dir / "fifo").string(), file = (dir / "file").string();
  // Held until the test ends: the slave's path can be opened only while the master is open.
  const dalwick::testing::PtyPair pty = dalwick::testing::OpenPty();
  // `env` goes in front of timeout as an assignment for env, or as nothing when empty. `config`
  // follows the program's name unquoted, so it can carry a shell redirection too: "DALWICK.CFG 5<"
  // and the slave's path opens handle 5 for reading only, which the door inherits.
  struct Case {
    const char* name;
    std::string env, config, err;
  };
  const Case cases[] = {
      {"/dev/null", "DALWICK_LINE=/dev/null", "DALWICK.CFG",
       "dalwick: caller's line: the device /dev/null (DALWICK_LINE=/dev/null): "
       "/dev/null, not a serial device\n"},
      {"/dev/zero", "DALWICK_LINE=/dev/zero", "DALWICK.CFG",
       "dalwick: caller's line: the device /dev/zero (DALWICK_LINE=/dev/zero): a "
       "device that is no terminal (such as /dev/zero), not a serial device\n"},
      {"a FIFO", "DALWICK_LINE=" + fifo, "DALWICK.CFG",
       "dalwick: caller's line: the device " + fifo + " (DALWICK_LINE=" + fifo +
           "): a FIFO, not a serial device\n"},
      {"a plain file", "DALWICK_LINE=" + file, "DALWICK.CFG",
       "dalwick: caller's line: the device " + file + " (DALWICK_LINE=" + file +
           "): a plain file, not a serial device\n"},
      {"/dev/null on standard input", "DALWICK_LINE=fd:0", "DALWICK.CFG",
       "dalwick: caller's line: the handle 0 the BBS leaves open (DALWICK_LINE=fd:0): handle 0: "
       "/dev/null\n"},
      {"a terminal open for reading only", "DALWICK_LINE=fd:5", "DALWICK.CFG 5<" + pty.slavePath,
       "dalwick: caller's line: the handle 5 the BBS leaves open (DALWICK_LINE=fd:5): handle 5: "
       "open for reading only\n"},
      {"DOOR32.SYS naming a handle not open", "", "DOOR32.CFG",
       "dalwick: caller's line: the socket 987 the host leaves open (DOOR32.SYS comm type 2, "
       "telnet): comm type 2 names the handle 987: not open\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The redirections truncate out.txt and err.txt on each pass, so a case never sees the message
    // of the one before.
    const std::string command = "cd " + dir.string() + " && env -u TERM " + c.env + " timeout 30 " +
                                BinDir() + "/dalwick " + c.config +
                                " </dev/null >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(Slurp(dir / "err.txt"), c.err);
  }
  std::filesystem::remove_all(dir);
}

TEST(DoorProgram, ALocalDropFileWithoutATerminalSaysSoAndEnds) {
  // COM0: in DOOR.SYS is a local session; with no sysop's terminal nobody
  // could use it (it sat out the keyboard time-out, 303 s).
  const std::filesystem::path dir = Node("COM0:");
  // The limit of 60 s lies well below the 303 s time-out: a door that waited for a key would be
  // ended with status 124, not 1.
  const std::string command = "cd " + dir.string() + " && env -u TERM timeout 60 " + BinDir() +
                              "/dalwick DALWICK.CFG </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(Slurp(dir / "err.txt").find("a local session needs a terminal"), std::string::npos)
      << Slurp(dir / "err.txt");
  std::filesystem::remove_all(dir);
}

}  // namespace

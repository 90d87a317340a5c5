// The built dalwick as a program: what it says when it cannot work at all.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/programs.h"

namespace {

using dalwick::testing::BinDir;

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DoorProgram, LocalWithoutATerminalSaysSoAndEnds) {
  char pattern[] = "/tmp/dalwick-program-XXXXXX";
  const std::filesystem::path dir = mkdtemp(pattern);
  const std::string command = "cd " + dir.string() + " && env -u TERM " + BinDir() +
                              "/dalwick LOCAL </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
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
  const std::string command = "cd " + dir.string() +
                              " && env -u TERM DALWICK_LINE=/nonexistent/ttyDALWICK timeout 30 " +
                              BinDir() + "/dalwick DALWICK.CFG </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);  // a lost carrier, with the drop file written back
  const std::string err = Slurp(dir / "err.txt");
  EXPECT_EQ(err.rfind("dalwick: ", 0), 0u) << err;
  EXPECT_NE(err.find("/nonexistent/ttyDALWICK"), std::string::npos) << err;
  std::filesystem::remove_all(dir);
}

TEST(DoorProgram, ALocalDropFileWithoutATerminalSaysSoAndEnds) {
  // COM0: in DOOR.SYS is a local session; with no sysop's terminal nobody
  // could use it (it sat out the keyboard time-out, 303 s).
  const std::filesystem::path dir = Node("COM0:");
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

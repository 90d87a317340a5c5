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

}  // namespace

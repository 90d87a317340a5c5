// The built programs' first word: -h and -V as --help and --version, and a
// word that looks like an option and is none is a usage error (exit 2, a
// hint of --help on standard error) that runs no session and writes nothing,
// TOLVANE.ERR least of all.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/programs.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Ran {
  int status = -1;
  std::string out, err;
};

class UsageErrors : public ::testing::Test {
 protected:
  UsageErrors() {
    char pattern[] = "/tmp/dalwick-usage-XXXXXX";
    root_ = mkdtemp(pattern);
    fs::create_directories(root_ / "door");
  }
  ~UsageErrors() override { fs::remove_all(root_); }

  // Runs the program with one word in an empty door folder, as a BBS would
  // start it there; its output is kept outside the folder.
  Ran Run(const std::string& program, const std::string& word) {
    const std::string command = "cd '" + (root_ / "door").string() + "' && PCBNODE=1 '" + BinDir() +
                                "/" + program + "' '" + word + "' >'" + (root_ / "out").string() +
                                "' 2>'" + (root_ / "err").string() + "' </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(root_ / "out"),
            Slurp(root_ / "err")};
  }

  fs::path root_;
};

TEST_F(UsageErrors, FirstWordsThatAreOptionsOrLookLikeThem) {
  struct Case {
    const char* word;
    int status;
    const char* outStart;  // what standard output starts with ("" for nothing)
    bool hint;             // "unknown option" and the --help hint on standard error
  };
  const Case cases[] = {
      {"-h", 0, "Usage: ", false},
      {"--help", 0, "Usage: ", false},
      {"-V", 0, "@ (Dalwick) " DALWICK_VERSION "\nLicense MIT: ", false},
      {"--version", 0, "@ (Dalwick) " DALWICK_VERSION "\nLicense MIT: ", false},
      {"--chek", 2, "", true},
      {"--HELP", 2, "", true},
      {"-x", 2, "", true},
  };
  for (const std::string program : {"dalwick", "dalwadd", "dszlrz"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(program + " " + c.word);
      const Ran ran = Run(program, c.word);
      EXPECT_EQ(ran.status, c.status) << ran.err;
      std::string outStart = c.outStart;
      if (outStart.starts_with('@')) outStart.replace(0, 1, program);
      if (outStart.empty()) {
        EXPECT_EQ(ran.out, "");
      } else {
        EXPECT_EQ(ran.out.rfind(outStart, 0), 0u) << ran.out;
      }
      if (c.hint) {
        EXPECT_EQ(ran.err,
                  program + ": unknown option '" + c.word + "'\nTry '" + program + " --help'.\n");
      } else {
        EXPECT_EQ(ran.err, "");
      }
      // Nothing written in the folder the program ran in: no TOLVANE.ERR,
      // no drop file, no log.
      EXPECT_TRUE(fs::is_empty(root_ / "door"))
          << fs::directory_iterator(root_ / "door")->path() << ": "
          << Slurp(fs::directory_iterator(root_ / "door")->path());
    }
  }
}

}  // namespace
}  // namespace dalwick::testing

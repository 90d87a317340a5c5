// The built door and its --check with something other than a file where a
// BBS file belongs (a FIFO, a symlink to one, /dev/zero): one line on
// standard error with the file's error number, and neither ever waits on it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/programs.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string AsanOptions() {
  const char* asan = std::getenv("ASAN_OPTIONS");
  return std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "");
}

std::string Fixture(const std::string& name) {
  return Slurp(fs::path(DALWICK_SOURCE_DIR) / "tests/fixtures/dropfiles" / name);
}

// What stands where the file should be.
enum class Odd { kFifo, kLinkToFifo, kDevZero };

const char* NameOf(Odd odd) {
  switch (odd) {
    case Odd::kFifo:
      return "a FIFO";
    case Odd::kLinkToFifo:
      return "a symlink to a FIFO";
    case Odd::kDevZero:
      return "/dev/zero";
  }
  return "";
}

// A PCBoard node for John Smith: PCBOARD.SYS, PCBOARD.DAT naming USERS.PCB,
// the users file, DALWICK.CFG and an empty DALWICK.DAT.
struct Node {
  Node() {
    char pattern[] = "/tmp/dalwick-odd-XXXXXX";
    dir = mkdtemp(pattern);
    Write("PCBOARD.SYS", Fixture("pcboard.sys"));
    Write("PCBOARD.DAT", Fixture("pcboard.dat"));
    Write("USERS.PCB", Fixture("users.pcb"));
    Write("DALWICK.CFG",
          (dir / "PCBOARD.SYS").string() + "\r\nThe Dalwick BBS\r\nSam\r\nSysop\r\n");
    Write("DALWICK.DAT", "");
  }
  ~Node() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  // Puts `odd` in the place of `name`.
  void Replace(const std::string& name, Odd odd) const {
    fs::remove(dir / name);
    switch (odd) {
      case Odd::kFifo:
        ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0);
        break;
      case Odd::kLinkToFifo:
        ASSERT_EQ(mkfifo((dir / "elsewhere.fifo").c_str(), 0644), 0);
        fs::create_symlink(dir / "elsewhere.fifo", dir / name);
        break;
      case Odd::kDevZero:
        fs::create_symlink("/dev/zero", dir / name);
        break;
    }
  }

  fs::path dir;
};

struct Ending {
  std::optional<int> status;  // nullopt: still running after the deadline
  std::string err;
};

// The door for a caller on a socket: Enter at the greeting's pause, if it
// comes, then the end.
Ending RunDoor(const Node& node) {
  FdPair line = OpenSocketPair();
  const fs::path errPath = node.dir / "stderr.txt";
  const UniqueFd err(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  Child door({BinDir() + "/dalwick", "DALWICK.CFG"},
             {"DALWICK_LINE=fd:3", "PATH=/usr/bin:/bin", AsanOptions()}, node.dir,
             {{line.second.get(), 3}, {err.get(), 2}});
  line.second.Reset();
  const std::string screen = ReadUntil(line.first.get(), "to Continue", seconds(30));
  if (screen.find("to Continue") != std::string::npos) WriteAll(line.first.get(), "\r");
  Ending ending;
  ending.status = door.Wait(seconds(60));
  ending.err = Slurp(errPath);
  return ending;
}

Ending RunCheck(const Node& node) {
  FdPair out = OpenPipe();
  Child check({BinDir() + "/dalwick", "--check", "DALWICK.CFG"},
              {"PATH=/usr/bin:/bin", AsanOptions()}, node.dir,
              {{out.second.get(), 1}, {out.second.get(), 2}});
  out.second.Reset();
  Ending ending;
  ending.err = ReadUntil(out.first.get(), "\x01never", seconds(60));
  ending.status = check.Wait(seconds(60));
  return ending;
}

std::size_t LinesIn(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(OddFiles, TheDoorAndItsCheckRefuseWhatIsNotARegularFileAndNeverWait) {
  const struct Case {
    const char* what;
    const char* name;        // in the node folder
    bool namedByPcboardDat;  // the users file: PCBOARD.DAT line 29 names the odd path
    const char* doorSays;    // in the door's one line on standard error
    const char* checkSays;   // in --check's line for the file
  } cases[] = {
      {"the drop file", "PCBOARD.SYS", false, "error 54 (Bad File Mode) at location 50",
       "PCBOARD.SYS: not a plain file"},
      {"PCBOARD.DAT", "PCBOARD.DAT", false, "error 54 (Bad File Mode) reading ",
       "PCBOARD.DAT that the drop file needs: cannot be read: error 54"},
      // The users file's lines name the path PCBOARD.DAT gives.
      {"the PCBoard users file", "ODD.PCB", true, "error 54 (Bad File Mode) reading ",
       " that the drop file needs: cannot be read: error 54"},
      {"the caller flag file", "DALWICK.DAT", false, "error 54 (Bad File Mode) reading DALWICK.DAT",
       "DALWICK.DAT in this folder: not a plain file"},
      {"the configuration file", "DALWICK.CFG", false,
       "error 54 (Bad File Mode) reading the "
       "configuration file",
       "DALWICK.CFG: not a plain file"},
  };
  for (const Case& c : cases) {
    for (const Odd odd : {Odd::kFifo, Odd::kLinkToFifo, Odd::kDevZero}) {
      SCOPED_TRACE(std::string(c.what) + " is " + NameOf(odd));
      Node node;
      std::string oddPath = c.name;
      if (c.namedByPcboardDat) {
        // /dev/zero is named as it stands; a FIFO by its place in the node.
        oddPath = odd == Odd::kDevZero ? "/dev/zero" : (node.dir / c.name).string();
        std::string dat = Fixture("pcboard.dat");
        const std::size_t line29 = [&] {
          std::size_t at = 0;
          for (int n = 1; n < 29; ++n) at = dat.find("\r\n", at) + 2;
          return at;
        }();
        dat.replace(line29, dat.find("\r\n", line29) - line29, oddPath);
        node.Write("PCBOARD.DAT", dat);
        if (odd != Odd::kDevZero) node.Replace(c.name, odd);
      } else {
        node.Replace(c.name, odd);
      }

      const Ending door = RunDoor(node);
      ASSERT_TRUE(door.status.has_value()) << "the door waits on it";
      EXPECT_NE(*door.status, 0);
      EXPECT_EQ(LinesIn(door.err), 1u) << door.err;
      EXPECT_EQ(door.err.rfind("dalwick: ", 0), 0u) << door.err;
      EXPECT_NE(door.err.find(c.doorSays), std::string::npos) << door.err;
      if (c.namedByPcboardDat) {
        EXPECT_NE(door.err.find(c.doorSays + oddPath), std::string::npos) << door.err;
      }

      const Ending check = RunCheck(node);
      ASSERT_TRUE(check.status.has_value()) << "--check waits on it";
      EXPECT_EQ(*check.status, 1);
      const std::string checkSays = (c.namedByPcboardDat ? oddPath : "") + c.checkSays;
      EXPECT_NE(check.err.find(checkSays), std::string::npos) << check.err;
    }
  }
}

}  // namespace
}  // namespace dalwick::testing

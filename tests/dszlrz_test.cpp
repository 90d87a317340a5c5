// The DSZ adapter on its own: the DSZ command line it accepts, the path that
// stays a file whatever it is called, and lrzsz's status passed through.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;

std::string Adapter() {
  const char* dir = std::getenv("DALWICK_BIN_DIR");
  return std::string(dir != nullptr ? dir : "bin") + "/dszlrz";
}

// Runs argv with `fd` as standard input and output in `cwd`; its exit status.
int RunWith(const std::vector<std::string>& argv, int fd, const fs::path& cwd) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(fd >= 0 ? fd : devNull, 0);
    dup2(fd >= 0 ? fd : devNull, 1);
    dup2(devNull, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class DszAdapter : public ::testing::Test {
 protected:
  DszAdapter() {
    char pattern[] = "/tmp/dalwick-dszlrz-XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_directory(dir_ / "caller");
  }
  ~DszAdapter() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(DszAdapter, SendsAFileNamedLikeAnOption) {
  const std::string name = "-rf";
  std::ofstream(dir_ / name, std::ios::binary) << std::string(4096, 'k');
  FdPair line = OpenSocketPair();
  const pid_t receiver = fork();
  if (receiver == 0) {
    dup2(line.first.get(), 0);
    dup2(line.first.get(), 1);
    if (chdir((dir_ / "caller").c_str()) != 0) _exit(126);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 2);
    execlp("rz", "rz", "-q", static_cast<char*>(nullptr));
    _exit(127);
  }
  EXPECT_EQ(
      RunWith({Adapter(), "port", "1", "sz", (dir_ / name).string()}, line.second.get(), dir_), 0);
  int status = 0;
  waitpid(receiver, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::ifstream in(dir_ / "caller" / name, std::ios::binary);
  std::stringstream got;
  got << in.rdbuf();
  EXPECT_EQ(got.str(), std::string(4096, 'k'));
}

TEST_F(DszAdapter, RefusesAnythingButTheDszCommandLine) {
  struct Case {
    std::vector<std::string> args;
  } cases[] = {
      {{"port", "1", "rm", "x"}}, {{"port", "1", "sz"}},           {{"port", "x", "sz", "a"}},
      {{"1", "port", "sz", "a"}}, {{"port", "1", "sz", "a", "b"}}, {{"port", "1", "sz", ""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {Adapter()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args.size() > 2 ? c.args[2] : "short");
    EXPECT_EQ(RunWith(argv, -1, dir_), 2);
  }
}

TEST_F(DszAdapter, PassesAFailedTransferOn) {
  // No receiver and a line that ends at once: sz fails, and so does the adapter.
  FdPair line = OpenSocketPair();
  line.first.Reset();
  std::ofstream(dir_ / "KEY.ZIP") << "key";
  EXPECT_NE(
      RunWith({Adapter(), "PORT", "1", "SZ", (dir_ / "KEY.ZIP").string()}, line.second.get(), dir_),
      0);
  EXPECT_NE(RunWith({Adapter(), "port", "1", "sx", (dir_ / "MISSING.ZIP").string()}, -1, dir_), 0);
}

}  // namespace
}  // namespace dalwick::testing

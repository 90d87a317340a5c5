// Whole-line appends: one write each, and a write cut short by a size limit
// taken back so that the file never ends in half a line.
#include "platform/files/line_append.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dalwick::platform {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AppendWhole, ALineCutShortBySizeLimitIsTakenBack) {
  char pattern[] = "/tmp/dalwick-append-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const fs::path log = dir / "DALWICK.LOG";
  std::ofstream(log, std::ios::binary) << "first line\r\n";
  struct Case {
    const char* name;
    rlim_t limit;  // the file may grow to this size
    std::string expected;
  } cases[] = {
      {"room for the whole line", 1 << 20, "first line\r\nsecond line\r\n"},
      {"room for half of it", 17, "first line\r\n"},
      {"no room at all", 12, "first line\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(log, std::ios::binary | std::ios::trunc) << "first line\r\n";
    // In a child: the size limit and its signal are the process's own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{c.limit, c.limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
      _exit(AppendWhole(fd, "second line\r\n") == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.expected.size() > 12 ? 0 : 1);
    EXPECT_EQ(Read(log), c.expected);
  }
  fs::remove_all(dir);
}

TEST(AppendLine, CreatesTheFileAndAddsEachLineWhole) {
  char pattern[] = "/tmp/dalwick-append-XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  const std::string log = (dir / "TOLVANE.ERR").string();
  AppendLine(log, "one\r\n");
  AppendLine(log, "two\r\n");
  EXPECT_EQ(Read(log), "one\r\ntwo\r\n");
  struct stat st {};
  ASSERT_EQ(stat(log.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0002, 0u);  // never writable by others
  fs::remove_all(dir);
}

}  // namespace
}  // namespace dalwick::platform

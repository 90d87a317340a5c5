// The tests' Child, as the programs it starts see it: the descriptors it was
// given and no others, so that a door under test holds the caller's line only
// where the host put it, and its end closes the line for the other side.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pty_pair.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;

std::set<int> OpenDescriptors(pid_t pid) {
  std::set<int> numbers;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    numbers.insert(std::stoi(entry.path().filename().string()));
  }
  return numbers;
}

TEST(TestChild, HoldsOnlyTheDescriptorsItWasGiven) {
  struct Case {
    const char* name;
    std::vector<int> outputs;  // the numbers the reply pipe goes on
    std::set<int> open;
  };
  const Case cases[] = {
      {"standard output", {1}, {0, 1, 2}},
      {"and a handle above 2, as DOOR32.SYS names one", {1, 3}, {0, 1, 2, 3}},
      {"on a number the child's copies use", {1, 20}, {0, 1, 2, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FdPair request = OpenPipe();
    FdPair reply = OpenPipe();
    std::vector<std::pair<int, int>> fds = {{request.first.get(), 0}};
    for (int number : c.outputs) fds.emplace_back(reply.second.get(), number);
    Child cat({"cat"}, {"PATH=/usr/bin:/bin"}, fs::temp_directory_path(), fds);
    reply.second.Reset();
    request.first.Reset();
    // cat answers: it runs, past its exec.
    WriteAll(request.second.get(), "ping\n");
    ASSERT_EQ(ReadUntil(reply.first.get(), "ping\n"), "ping\n");
    EXPECT_EQ(OpenDescriptors(cat.Pid()), c.open);
    request.second.Reset();
    EXPECT_EQ(cat.Wait(), 0);
  }
}

}  // namespace
}  // namespace dalwick::testing

// The bash completion of dalwick, dalwadd and dszlrz as bash runs it: each
// program's file sourced as bash-completion loads it, the function that
// `complete -p` names called with COMP_WORDS and COMP_CWORD, COMPREPLY read.
// The file is the source tree's, or an unpacked package's when the package
// check sets DALWICK_COMPLETIONS_DIR.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/unique_fd.h"

namespace dalwick::testing {
namespace {

namespace fs = std::filesystem;

// Each case runs in a bash process of its own, and what it prints is compared with an exact set of
// offers, so an extra word fails a test just as a missing one does. The fixture makes a scratch
// folder with a few known entries, and Complete builds one script that enters it, loads the
// completion file named after the first word and prints the replies one per line. One test walks a
// table of command lines, the other adds socket files to the folder and points the completion at
// them through the environment.
fs::path CompletionsDir() {
  const char* dir = std::getenv("DALWICK_COMPLETIONS_DIR");
  // A variable set to nothing counts as unset, so the source tree's folder is used.
  return dir != nullptr && *dir != '\0' ? fs::path(dir)
                                        : fs::path(DALWICK_SOURCE_DIR) / "completions";
}

// Single quotes for the shell.
std::string Quoted(const std::string& word) {
  std::string out = "'";
  // No escape works inside single quotes, so a quote closes the string, adds an escaped one and
  // opens it again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class BashCompletion : public ::testing::Test {
 protected:
  BashCompletion() {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/dalwick-complete-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ofstream(dir_ / "DALWICK.CFG") << "x\r\n";
    std::ofstream(dir_ / "KEY.ZIP") << "key";
    fs::create_directory(dir_ / "sub");
  }
  ~BashCompletion() override { fs::remove_all(dir_); }

  // What completing the last of `words` offers, sorted.
  std::set<std::string> Complete(const std::vector<std::string>& words,
                                 const std::string& env = ":") {
    std::string array;
    for (const std::string& w : words) array += Quoted(w) + " ";
    // `env` runs before the file is loaded, and its default ":" does nothing. From a line such as
    // "complete -F name dalwick", the two expansions cut away all up to "-F " and then all from
    // the next space, leaving "name".
    const std::string script = "cd " + Quoted(dir_.string()) + "; " + env + "; . " +
                               Quoted((CompletionsDir() / words[0]).string()) +
                               " && spec=$(complete -p " + words[0] +
                               ") && fn=${spec##*-F } && fn=${fn%% *} && COMP_WORDS=(" + array +
                               ") && COMP_CWORD=" + std::to_string(words.size() - 1) +
                               "; $fn; printf '%s\\n' \"${COMPREPLY[@]}\"";
    // Quoted a second time, as popen's own shell reads this line first. Bash's error messages join
    // the output, so a file that fails to load shows up as unexpected offers.
    const std::string command = "bash --norc --noprofile -c " + Quoted(script) + " 2>&1";
    std::set<std::string> offered;
    if (FILE* p = popen(command.c_str(), "r")) {
      char line[512];
      while (std::fgets(line, sizeof line, p) != nullptr) {
        std::string word(line);
        if (!word.empty() && word.back() == '\n') word.pop_back();
        // With an empty COMPREPLY printf still prints one bare newline; dropping it gives the
        // empty set that {"dalwadd", "list", "K"} expects.
        if (!word.empty()) offered.insert(word);
      }
      pclose(p);
    }
    return offered;
  }

  fs::path dir_;
};

TEST_F(BashCompletion, SubcommandsOptionsAndFiles) {
  using Set = std::set<std::string>;
  struct Case {
    std::vector<std::string> words;
    Set offered;
  };
  // An empty last word asks for everything possible at that place. The folder's "sub" also begins
  // with "s", so the "port 1 s" case shows that files are not offered where a protocol belongs.
  const Case cases[] = {
      {{"dalwick", ""},
       {"--check", "--help", "--version", "-h", "-V", "attach", "LOCAL", "DALWICK.CFG", "KEY.ZIP",
        "sub"}},
      {{"dalwick", "--c"}, {"--check"}},
      {{"dalwick", "at"}, {"attach"}},
      {{"dalwick", "D"}, {"DALWICK.CFG"}},
      {{"dalwick", "--check", "DAL"}, {"DALWICK.CFG"}},
      {{"dalwick", "DALWICK.CFG", "L"}, {"LOCAL"}},
      {{"dalwick", "attach", "--u"}, {"--user"}},
      {{"dalwadd", ""},
       {"add", "list", "remove", "log", "--dir", "--help", "--version", "-h", "-V"}},
      {{"dalwadd", "--dir", "s"}, {"sub"}},
      {{"dalwadd", "--dir", "sub", "l"}, {"list", "log"}},
      {{"dalwadd", "--dir", "sub", "add", "John", "K"}, {"KEY.ZIP"}},
      {{"dalwadd", "re"}, {"remove"}},
      {{"dalwadd", "add", "John Smith", "K"}, {"KEY.ZIP"}},
      {{"dalwadd", "list", "K"}, {}},
      {{"dszlrz", ""}, {"port", "--help", "--version", "-h", "-V"}},
      {{"dszlrz", "port", "1", "s"}, {"sx", "sb", "sz"}},
      {{"dszlrz", "port", "1", "sz", "K"}, {"KEY.ZIP"}},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& w : c.words) line += "[" + w + "]";
    SCOPED_TRACE(line);
    EXPECT_EQ(Complete(c.words), c.offered);
  }
}

TEST_F(BashCompletion, AttachOffersTheRunningNodes) {
  // Two nodes' sockets (only sockets count: a plain file of the name does not).
  fs::create_directory(dir_ / "attach");
  std::vector<platform::UniqueFd> sockets;
  for (const char* name : {"dalwick-node3.sock", "dalwick-node12.sock"}) {
    platform::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (dir_ / "attach" / name).string();
    // Strictly less, because copy adds no terminator: the zeroed address must keep at least one
    // zero byte after the path.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    // bind alone creates the socket file; nothing listens on it, so the nodes must be found
    // without an answer from them.
    ASSERT_EQ(bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    sockets.push_back(std::move(fd));
  }
  std::ofstream(dir_ / "attach" / "dalwick-node7.sock") << "not a socket";
  const std::string env = "export DALWICK_ATTACH_DIR=" + Quoted((dir_ / "attach").string());
  // "attach" is offered here as a folder in the working directory, not as the subcommand.
  EXPECT_EQ(Complete({"dalwick", "attach", ""}, env),
            (std::set<std::string>{"3", "12", "DALWICK.CFG", "KEY.ZIP", "attach", "sub"}));
  EXPECT_EQ(Complete({"dalwick", "attach", "1"}, env), (std::set<std::string>{"12"}));
}

}  // namespace
}  // namespace dalwick::testing

// A private tmux server for end-to-end tests of programs on a real terminal.
#include "tests/support/tmux_session.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

// Runs a command in a detached tmux session on a private socket, types into it and reads its
// screen back. Each action starts a separate tmux client through RunTmux, which collects its
// output and waits for it to end; the session object itself keeps only the folder, the socket
// path, the target name and whether the start succeeded. Since a client returns before the program
// in the pane has reacted, tests should follow input with WaitFor, WaitUntil or WaitForExit, which
// ask again until the screen or the pane's state fits.
extern char** environ;

namespace dalwick::testing {
namespace {

constexpr std::chrono::milliseconds kPollInterval{20};

// Makes one shell word of any text. A single quote cannot stand inside single quotes, so it closes
// them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string Quote(std::string_view word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

// Runs tmux with the arguments and returns what it printed; the test's own
// tmux (if the test runs inside one) is kept out of it.
std::string RunTmux(const std::vector<std::string>& args, int* status = nullptr) {
  std::vector<char*> argv;
  std::string program = "tmux";
  argv.push_back(program.data());
  // posix_spawnp takes pointers to non-const char, so the arguments are copied; `copy` has to live
  // until the spawn, as argv points into it.
  std::vector<std::string> copy = args;
  for (std::string& arg : copy) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "TMUX=", 5) != 0 && std::strncmp(*e, "TMUX_PANE=", 10) != 0)
      envp.push_back(*e);
  }
  envp.push_back(nullptr);
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  // Follows the dup2: the child keeps the pipe only as its standard output.
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read loop, or read would never see the end of the
  // output.
  close(pipeFds[1]);
  std::string out;
  if (spawned == 0) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
      out.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int waitStatus = -1;
  // Waits only after the output is drained; a client blocked on a full pipe would otherwise never
  // end.
  if (spawned == 0) waitpid(pid, &waitStatus, 0);
  // This is the raw wait status, so 0 means a normal exit with code 0.
  if (status != nullptr) *status = spawned == 0 ? waitStatus : -1;
  return out;
}

}  // namespace

TmuxSession::TmuxSession(const Options& options) {
  // The socket lives in a folder of its own, removed with the server.
  char folder[] = "/tmp/dalwick-tmux-XXXXXX";
  // On failure folder_ stays empty, and the destructor then has nothing to stop or remove.
  if (mkdtemp(folder) == nullptr) return;
  folder_ = folder;
  socket_ = folder_ + "/socket";
  target_ = "test";
  // The variables go through env(1): tmux itself sets TERM in a new pane.
  std::string command = "exec env";
  for (const auto& [name, value] : options.env)
    command.append(" ").append(Quote(name + "=" + value));
  for (const std::string& word : options.command) command.append(" ").append(Quote(word));
  // All of it is one tmux call, its commands separated by ";". The options have to be set before
  // new-session: remain-on-exit keeps the pane after its program ends, and without it WaitForExit
  // could find no pane to ask. Reading /dev/null as the configuration keeps the user's own
  // settings out.
  std::vector<std::string> args = {"-u",          "-S",
                                   socket_,       "-f",
                                   "/dev/null",   "start-server",
                                   ";",           "set-option",
                                   "-g",          "remain-on-exit",
                                   "on",          ";",
                                   "set-option",  "-g",
                                   "status",      "off",
                                   ";",           "set-option",
                                   "-g",          "history-limit",
                                   "0",           ";",
                                   "new-session", "-d",
                                   "-s",          target_,
                                   "-x",          std::to_string(options.width),
                                   "-y",          std::to_string(options.height)};
  if (!options.workDir.empty()) {
    args.push_back("-c");
    args.push_back(options.workDir);
  }
  args.push_back(command);
  int status = -1;
  RunTmux(args, &status);
  started_ = status == 0;
}

TmuxSession::~TmuxSession() {
  if (folder_.empty()) return;
  RunTmux({"-S", socket_, "kill-server"});
  // rmdir removes only an empty folder, so the socket has to go first.
  unlink(socket_.c_str());
  rmdir(folder_.c_str());
}

std::string TmuxSession::Tmux(std::vector<std::string> args) const {
  // Puts the private socket ahead of every command, so none of them reaches the user's own tmux
  // server.
  args.insert(args.begin(), {"-u", "-S", socket_});
  return RunTmux(args);
}

void TmuxSession::SendKeys(std::initializer_list<std::string_view> keys) const {
  // Without -l, tmux looks up key names: "Enter" presses the key, while SendText would type its
  // five letters.
  std::vector<std::string> args = {"send-keys", "-t", target_};
  for (std::string_view key : keys) args.emplace_back(key);
  Tmux(args);
}

void TmuxSession::SendText(std::string_view text) const {
  Tmux({"send-keys", "-t", target_, "-l", std::string(text)});
}

void TmuxSession::SendBytes(std::string_view bytes) const {
  std::vector<std::string> args = {"send-keys", "-t", target_, "-H"};
  for (char c : bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    // As a signed char, a byte from 0x80 up would give a negative index into kHex. Byte 0x1B is
    // sent as "1b".
    const auto byte = static_cast<unsigned char>(c);
    args.push_back({kHex[byte >> 4], kHex[byte & 15]});
  }
  Tmux(args);
}

std::string TmuxSession::Capture() const {
  return Tmux({"capture-pane", "-p", "-t", target_});
}

std::vector<std::string> TmuxSession::Rows(bool escapes) const {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", target_};
  if (escapes) args.emplace_back("-e");
  const std::string text = Tmux(args);
  std::vector<std::string> rows;
  std::size_t start = 0;
  // A newline ends a row instead of starting another, so "a\n\nb\n" gives three rows, the second
  // empty.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      rows.push_back(text.substr(start));
      break;
    }
    rows.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return rows;
}

std::string TmuxSession::Row(int row) const {
  const std::vector<std::string> rows = Rows();
  // Rows count from 1, as on the terminal; one outside the capture reads as empty.
  if (row < 1 || row > static_cast<int>(rows.size())) return {};
  return rows[static_cast<std::size_t>(row - 1)];
}

bool TmuxSession::WaitUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Checked before the deadline, so `done` runs at least once, and once more after the last
    // sleep.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxSession::WaitFor(std::string_view text, std::chrono::milliseconds timeout) const {
  return WaitUntil([&] { return Capture().find(text) != std::string::npos; }, timeout);
}

std::optional<int> TmuxSession::WaitForExit(std::chrono::milliseconds timeout) const {
  std::optional<int> status;
  WaitUntil(
      [&] {
        const std::string state = Format("#{pane_dead}:#{pane_dead_status}:#{pane_dead_signal}");
        // "0:" means that the program still runs; an empty answer from a failed tmux call also
        // counts as not ended.
        if (state.rfind("1:", 0) != 0) return false;
        // The search starts behind "1:". For "1:3:" the code is "3" and the signal empty, giving
        // 3; for "1::9" the code is empty and the signal "9", giving 137.
        const std::size_t colon = state.find(':', 2);
        const std::string code = state.substr(2, colon - 2);
        const std::string signal = colon == std::string::npos ? "" : state.substr(colon + 1);
        // A program ended by a signal reads as the shell shows it: 128 + the signal.
        status = !signal.empty() ? 128 + std::atoi(signal.c_str()) : std::atoi(code.c_str());
        return true;
      },
      timeout);
  return status;
}

std::string TmuxSession::Format(std::string_view format) const {
  // tmux ends its answer with a newline. Left on, it would make the signal part of "1:3:"
  // non-empty, and WaitForExit would return 128 instead of 3.
  std::string out = Tmux({"display-message", "-p", "-t", target_, std::string(format)});
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string Columns(const std::string& row, int col, int count) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t length = 1;
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so they stay with the byte before
    // them.
    while (i + length < row.size() &&
           (static_cast<unsigned char>(row[i + length]) & 0xC0) == 0x80) {
      ++length;
    }
    chars.push_back(row.substr(i, length));
    i += length;
  }
  std::string out;
  // Columns count from 1, so `col` has to be at least 1, and each character counts as one column.
  // Past the end of the row blanks fill up: columns 3 to 5 of "abc" give "c" and two blanks.
  for (int c = col; c < col + count; ++c) {
    out += c - 1 < static_cast<int>(chars.size()) ? chars[static_cast<std::size_t>(c - 1)] : " ";
  }
  return out;
}

}  // namespace dalwick::testing

// A private tmux server for tests that drive a program on a real terminal:
// start it in an 80 x 25 pane, type keys, read the screen, wait for a text.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dalwick::testing {

/// One tmux server on its own socket with one session running one command;
/// the server is killed when the object goes.
class TmuxSession {
 public:
  struct Options {
    std::vector<std::string> command{};        // the program and its arguments
    std::map<std::string, std::string> env{};  // set for the program (TERM included)
    std::string workDir{};                     // "" for the test's own directory
    int width = 80;
    int height = 25;
  };

  explicit TmuxSession(const Options& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  /// True when the server and the session came up.
  bool Started() const { return started_; }

  /// Presses keys by tmux name ("Enter", "Up", "F3", "M-x", "C-c", "a").
  void SendKeys(std::initializer_list<std::string_view> keys) const;
  /// Types the text literally.
  void SendText(std::string_view text) const;
  /// Sends raw bytes to the program, as a terminal would for a key sequence.
  void SendBytes(std::string_view bytes) const;

  /// The pane's text as UTF-8, one line per row ("\n" after each).
  std::string Capture() const;
  /// The pane's rows 1..height; with `escapes` each row carries its colour sequences.
  std::vector<std::string> Rows(bool escapes = false) const;
  /// Row `row` (1-based) of the pane, "" when out of range.
  std::string Row(int row) const;

  /// Polls the pane until `text` shows anywhere on it; false after `timeout`.
  bool WaitFor(std::string_view text,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  /// Polls until `done` holds; false after `timeout`.
  bool WaitUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  /// Waits for the pane's program to end: its exit status (128 + the signal
  /// when a signal ended it), or nullopt after `timeout`.
  std::optional<int> WaitForExit(
      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  /// A tmux format expanded for the pane ("#{cursor_flag}", "#{pane_pid}").
  std::string Format(std::string_view format) const;
  /// Runs any tmux command on this server; its standard output.
  std::string Tmux(std::vector<std::string> args) const;

 private:
  std::string folder_;
  std::string socket_;
  std::string target_;
  bool started_ = false;
};

/// The `count` characters of a UTF-8 pane row from column `col` (1-based),
/// blanks past its end.
std::string Columns(const std::string& row, int col, int count);

}  // namespace dalwick::testing

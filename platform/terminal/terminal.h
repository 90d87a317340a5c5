// The sysop's terminal: shows the cell screen on it and reads its keys, and
// leaves it as it was found on every way out of the program.
//
// Usage in a main.cpp:
//
//   platform::ProcessEnvironment env;
//   platform::TerminalSession term(env, platform::ChooseSysopTerminal(env, rules));
//   platform::CellScreen screen;
//   screen.AttachRenderer(term.Renderer());      // nullptr when headless
//   platform::Keyboard& keyboard = term.Keyboard();  // a NoKeyboard when headless
//   ... run the program; screen.Present() shows what changed ...
//   term.Suspend(); run the sysop's shell; term.Resume();
//
// The session opens the terminal that ChooseSysopTerminal picked
// (platform/terminal/terminal_choice.h): standard input and output, or the
// process's terminal device (/dev/tty); never one that may be the caller's.
// With none (a pipe, no controlling terminal, no usable TERM, a remote
// login's terminal) it is headless: no renderer, no keys, no shell, no error,
// and the terminal library (platform/terminal/terminal_screen.h) is never
// loaded. A terminal found with no terminal library to draw it is said
// on standard error, and the session is headless. Keys are read raw, so
// Ctrl-C and Ctrl-Z are keys, not signals. The terminal's modes, cursor and
// colours come back when the session ends, at std::exit, and before any
// signal ends the process (platform/base/signals.h: SIGINT, SIGTERM and
// SIGHUP where they end the program, SIGQUIT and the fatal signals).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "platform/base/diagnostics.h"
#include "platform/base/environment.h"
#include "platform/base/signals.h"
#include "platform/base/unique_fd.h"
#include "platform/keys/key_decoder.h"
#include "platform/keys/keyboard.h"
#include "platform/line/line.h"
#include "platform/screen/screen.h"
#include "platform/terminal/terminal_choice.h"

namespace dalwick::platform {

/// How long a lone Esc waits for the rest of a key sequence (ESCDELAY changes it).
inline constexpr std::chrono::milliseconds kEscDelay{40};

struct TerminalDevice;
class TerminalScreen;

/// Reads the terminal raw without waiting and gives PC key codes.
class TerminalKeyboard : public Keyboard {
 public:
  /// Reads keys from the descriptor `fd` (left open; not owned).
  explicit TerminalKeyboard(int fd, std::chrono::milliseconds escDelay = kEscDelay);
  ~TerminalKeyboard() override;
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;
  std::string ReadKey() override;
  /// Readable while a key waits, in the terminal or already read and decoded
  /// (one read can bring several keys); -1 once the terminal has hung up.
  int WaitHandle() const override;
  /// Once the terminal has hung up and every key is read; also once SIGTERM
  /// or SIGINT asked the visit to end (a LOCAL session has no line to end it).
  bool HungUp() const override {
    return (closed_ && next_.empty() && !decoder_.Pending()) || EndingSignal() != 0;
  }
  /// Drops keys typed but not yet read (and any half sequence).
  void Discard();
  /// Reads no more keys, ever: the terminal was given up.
  void Release() { released_ = true; }

 private:
  bool ReadAvailable(std::chrono::milliseconds wait);
  void SignalQueued();

  int fd_;
  std::chrono::milliseconds escDelay_;
  KeyDecoder decoder_;
  std::string next_;  // a decoded key not yet handed out
  bool closed_ = false;
  bool released_ = false;
  UniqueFd epollFd_;   // the terminal and queuedFd_ together
  UniqueFd queuedFd_;  // an eventfd, readable while a key is held here
};

/// The sysop's terminal, open for the lifetime of this object (one at a time).
class TerminalSession {
 public:
  /// Opens the terminal the choice names; none for a choice of none. A
  /// terminal with no terminal library to draw it is said to `messages`.
  TerminalSession(const Environment& env, const TerminalChoice& choice,
                  Diagnostics& messages = StandardError());
  /// For a program the sysop runs at the terminal (dalwadd, a viewer): opens
  /// the terminal as ChooseSysopTerminal does for LOCAL; `useStdio` says
  /// standard input and output are taken for something else.
  TerminalSession(const Environment& env, bool useStdio, Diagnostics& messages = StandardError());
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  /// True when there is no terminal to show the screen on.
  bool Headless() const { return device_ == nullptr || released_; }
  /// The renderer for CellScreen::AttachRenderer; nullptr when headless.
  platform::Renderer* Renderer();
  /// The sysop's keyboard; a keyboard without keys when headless.
  platform::Keyboard& Keyboard();
  /// Gives the terminal back in its own modes (for the sysop's shell); with
  /// `clear`, the terminal's own screen is cleared as well.
  void Suspend(bool clear = false);
  /// Takes the terminal again and redraws the whole screen on the next Present.
  void Resume();
  /// The terminal as a program's standard input, output and error output
  /// (the sysop's shell); all -1 when headless.
  ChildHandles Handles() const;
  /// True when `fd` is open on this session's terminal.
  bool IsOn(int fd) const;
  /// Gives the terminal up for the rest of the run, in its own modes:
  /// nothing more is drawn on it, no key is read from it and no shell runs
  /// on it (it turned out to be the caller's line). Headless from then on.
  void Release();

 private:
  std::unique_ptr<TerminalDevice> device_;
  std::unique_ptr<TerminalScreen> screen_;  // from the terminal library's module
  std::unique_ptr<TerminalKeyboard> keyboard_;
  NoKeyboard noKeyboard_;
  std::string deviceName_;  // the terminal's device, as the choice named it
  bool released_ = false;
};

}  // namespace dalwick::platform

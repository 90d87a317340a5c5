// The byte mechanics every line on descriptors shares: a small receive
// buffer, sends that wait for the line to drain, and hang-up detection.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dalwick::platform {

/// Reads, writes and watches one input and one output descriptor (often the
/// same one) that its line owns. Input is never waited for; a send waits for
/// the line to drain, without spinning, and is dropped once the line is dead.
class FdStream {
 public:
  /// How long a send may go without moving a byte before the line counts as
  /// dead: as long as the caller's keyboard time-out.
  static constexpr std::chrono::milliseconds kDefaultSendStallLimit{300'000};

  /// Starts working on `in` and `out`; forgets what an earlier pair left.
  void Attach(int in, int out);
  /// Forgets the descriptors and every received byte (closes nothing).
  void Detach();
  int in() const { return in_; }
  int out() const { return out_; }
  /// True once the other end is known to have hung up.
  bool hungUp() const { return hungUp_; }
  /// Looks, without waiting, whether the other end has gone; true when it has.
  bool CheckHangUp();
  /// True when a received byte waits.
  bool HasInput();
  /// The next received byte (0..255), or -1 when none waits.
  int TakeByte();
  /// The bytes read from the descriptor and not yet taken, taken all at once
  /// (nothing more is read).
  std::string TakeHeld();
  /// Drops every received byte, whether held here or waiting on the descriptor.
  void DiscardInput();
  /// Writes every byte in order, waiting while the line is full; a dead line drops them.
  void Send(std::string_view bytes);
  /// Asked while a send waits for the line; returning false drops the rest of the send.
  void SetLineUpCheck(std::function<bool()> lineUp) { lineUp_ = std::move(lineUp); }
  /// Changes how long a stalled send waits before the line counts as dead.
  void SetSendStallLimit(std::chrono::milliseconds limit) { stallLimit_ = limit; }

 private:
  bool Fill();
  void EndInput();
  bool Writable();
  bool WaitToDrain(std::chrono::steady_clock::time_point lastProgress);

  int in_ = -1;
  int out_ = -1;
  bool inIsSocket_ = false;
  bool outIsSocket_ = false;
  bool outNonBlocking_ = false;
  bool hungUp_ = false;
  bool inputEnded_ = false;
  std::string received_;
  std::size_t readPos_ = 0;
  std::function<bool()> lineUp_;
  std::chrono::milliseconds stallLimit_ = kDefaultSendStallLimit;
};

}  // namespace dalwick::platform

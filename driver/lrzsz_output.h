// What lrzsz's sx, sb and sz say on their error output when run with -vv,
// read as the progress of one file (and what they say even when quiet: a
// file the receiver skipped). Progress texts end at CR (they overwrite
// each other on a terminal), other messages at LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dalwick::driver {

enum class Protocol { kXmodem, kYmodem, kZmodem };

class LrzszOutput {
 public:
  LrzszOutput(Protocol protocol, std::uint64_t fileSize);

  /// Takes the next bytes of the sender's error output.
  void Feed(std::string_view bytes);
  /// Bytes of the file the receiver has taken so far.
  std::uint64_t Sent() const { return sent_; }
  /// Xmodem: the last block is out, and the receiver's answer to it is the
  /// last thing it will send before the closing EOT.
  bool LastBlockOut() const { return lastBlockOut_; }
  /// Ymodem: the file is acknowledged whole and the empty block that closes
  /// the batch is out.
  bool BatchClosing() const { return batchClosing_; }
  /// The receiver skipped the file (a Zmodem receiver that has it already, or
  /// will not take it): the sender says so and goes on as if it were sent.
  bool Skipped() const { return skipped_; }
  /// The sender's other messages since the last call (errors, retries).
  std::vector<std::string> TakeMessages();

 private:
  void Take(std::string_view text);

  Protocol protocol_;
  std::uint64_t fileSize_;
  std::uint64_t sent_ = 0;
  bool fileStarted_ = false;
  bool lastBlockOut_ = false;
  bool batchClosing_ = false;
  bool skipped_ = false;
  std::string pending_;
  std::vector<std::string> messages_;
};

}  // namespace dalwick::driver

// lrzsz's verbose output read as progress.
#include "driver/lrzsz_output.h"

#include <algorithm>
#include <cstdio>

namespace dalwick::driver {
namespace {

constexpr std::uint64_t kBlock = 128;  // sx and sb without -k

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// Texts that only say what the sender is about to do.
bool IsChatter(std::string_view text) {
  return text == "Transfer complete" || StartsWith(text, "Give your local") ||
         text.find("Give your local XMODEM receive command now.") != std::string_view::npos;
}

}  // namespace

LrzszOutput::LrzszOutput(Protocol protocol, std::uint64_t fileSize)
    : protocol_(protocol), fileSize_(fileSize) {}

void LrzszOutput::Feed(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      Take(pending_);
      pending_.clear();
    } else if (pending_.size() < 1024) {
      pending_ += c;
    }
  }
  // A block count is written whole and ended only by the next one's CR: read
  // it now, or the last block before EOT would be known only after the EOT.
  if (pending_.find("sectors/kbytes sent:") != std::string::npos && pending_.back() == 'k') {
    Take(pending_);
  }
}

std::vector<std::string> LrzszOutput::TakeMessages() {
  std::vector<std::string> out;
  out.swap(messages_);
  return out;
}

void LrzszOutput::Take(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return;
  unsigned long long a = 0, b = 0;
  // "Xmodem sectors/kbytes sent:  12/ 1k": blocks done before the next goes out.
  if (const std::size_t at = text.find("sectors/kbytes sent:"); at != std::string_view::npos) {
    if (std::sscanf(std::string(text.substr(at)).c_str(), "sectors/kbytes sent: %llu/", &a) != 1)
      return;
    if (batchClosing_) return;  // the block that closes the batch
    sent_ = std::min<std::uint64_t>(a * kBlock, fileSize_);
    if (protocol_ == Protocol::kXmodem && (a + 1) * kBlock >= fileSize_) lastBlockOut_ = true;
    return;
  }
  const std::string line(text);
  // sz: "Bytes Sent:  9216/ 300000   BPS:..."; every sender at a file's end:
  // "Bytes Sent: 300032   BPS:...".
  if (std::sscanf(line.c_str(), "Bytes Sent: %llu/ %llu", &a, &b) == 2 ||
      std::sscanf(line.c_str(), "Bytes Sent: %llu", &a) == 1) {
    sent_ = std::min<std::uint64_t>(a, fileSize_);
    return;
  }
  // sb and sz: "Sending: NAME" for each file, and an empty name for the
  // block that closes a Ymodem batch.
  if (StartsWith(text, "Sending:")) {
    const bool empty = text.size() == 8;
    if (empty && fileStarted_ && protocol_ == Protocol::kYmodem) batchClosing_ = true;
    if (!empty) fileStarted_ = true;
    return;
  }
  if (StartsWith(text, "Sending ") && text.find(" blocks: ") != std::string_view::npos) {
    fileStarted_ = true;
    return;
  }
  if (IsChatter(text)) return;
  // "sz: skipped: NAME", with -q too; the receiver's ZSKIP.
  if (StartsWith(text, "sz: skipped: ") || StartsWith(text, "skipped: ")) skipped_ = true;
  messages_.push_back(line);
}

}  // namespace dalwick::driver

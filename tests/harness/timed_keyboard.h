// A keyboard that types a benchmark's script and notes when it is first
// asked for more than the first line.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys/keyboard.h"

namespace dalwick::harness {

/// Types the given lines, each with its Enter; notes the moment the program
/// first asks for the second one (the answer to what the first line brought
/// up: a search's flag, a purge's first flag). After the last line, no key.
class TimedKeyboard : public platform::Keyboard {
 public:
  explicit TimedKeyboard(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::string ReadKey() override {
    if (pending_.empty()) {
      if (next_ == 1 && !firstPrompt) firstPrompt = std::chrono::steady_clock::now();
      if (next_ >= lines_.size()) return {};
      pending_ = lines_[next_++] + "\r";
    }
    std::string key(1, pending_.front());
    pending_.erase(0, 1);
    return key;
  }
  int WaitHandle() const override { return -1; }

  std::optional<std::chrono::steady_clock::time_point> firstPrompt;

 private:
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::string pending_;
};

}  // namespace dalwick::harness

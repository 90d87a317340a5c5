// The sysop's keyboard with the keys typed during an effect kept for the next entry.
#pragma once

#include <chrono>
#include <deque>
#include <string>

#include "manager/video.h"
#include "platform/keys/keyboard.h"
#include "platform/line/waiter.h"

namespace dalwick::manager {

/// A keyboard that can look ahead: an effect asks whether a key waits, the
/// key is read and kept, and the next entry gets it first, so a key that cut
/// an effect short is never lost.
class TypeAhead : public platform::Keyboard, public KeyWatch {
 public:
  TypeAhead(platform::Keyboard& keyboard, platform::InputWaiter& waiter)
      : keyboard_(keyboard), waiter_(waiter) {}

  /// The kept keys first, then the keyboard's.
  std::string ReadKey() override;
  int WaitHandle() const override { return keyboard_.WaitHandle(); }

  bool KeyWaiting() override;
  void SleepUnlessKey(std::chrono::milliseconds duration) override;

 private:
  platform::Keyboard& keyboard_;
  platform::InputWaiter& waiter_;
  std::deque<std::string> kept_;
};

}  // namespace dalwick::manager

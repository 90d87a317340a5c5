// The sysop's keyboard with the keys typed during an effect kept for the next entry.
#include "manager/type_ahead.h"

namespace dalwick::manager {

std::string TypeAhead::ReadKey() {
  if (kept_.empty()) return keyboard_.ReadKey();
  std::string key = std::move(kept_.front());
  kept_.pop_front();
  return key;
}

bool TypeAhead::KeyWaiting() {
  if (!kept_.empty()) return true;
  std::string key = keyboard_.ReadKey();
  if (key.empty()) return false;
  kept_.push_back(std::move(key));
  return true;
}

void TypeAhead::SleepUnlessKey(std::chrono::milliseconds duration) {
  // The effects' pauses are real time on the sysop's terminal.
  using Steady = std::chrono::steady_clock;
  const Steady::time_point end = Steady::now() + duration;
  while (!KeyWaiting()) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Steady::now());
    if (left.count() <= 0) return;
    waiter_.Wait(left);
  }
}

}  // namespace dalwick::manager

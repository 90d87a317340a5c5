// A value of the console or the session held for the length of an operation
// and given back on every way out, an exception's included.
#pragma once

#include <utility>

namespace dalwick::console {

/// Keeps what `place` holds (and sets it to `value`, if given) until Restore
/// or the end of the scope, whichever comes first, then puts the kept value
/// back. After Restore the place is the caller's again.
template <class T>
class Kept {
 public:
  explicit Kept(T& place) : place_(&place), kept_(place) {}
  Kept(T& place, T value) : place_(&place), kept_(std::exchange(place, std::move(value))) {}
  ~Kept() { Restore(); }
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;

  /// What the place held before.
  const T& kept() const { return kept_; }
  /// Puts the kept value back now.
  void Restore() {
    if (place_ == nullptr) return;
    *place_ = kept_;
    place_ = nullptr;
  }

 private:
  T* place_;
  T kept_;
};

}  // namespace dalwick::console

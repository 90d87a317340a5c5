// The manager's direct "video memory" writers on the local cell screen, the
// retrace delay and the random numbers the screen effects rest on.
#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <string_view>

#include "common/color.h"
#include "platform/base/clock.h"
#include "platform/screen/screen.h"

namespace dalwick::manager {

/// Where random numbers come from; tests hand in a seeded or scripted one.
class RandomSource {
 public:
  virtual ~RandomSource() = default;
  /// The next 16-bit value, as the PC's timer counter gave it.
  virtual std::uint16_t Next16() = 0;
};

/// A pseudo-random source from a seed (main seeds it once per run).
class SeededRandom : public RandomSource {
 public:
  explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
  std::uint16_t Next16() override { return static_cast<std::uint16_t>(engine_() & 0xFFFF); }

 private:
  std::mt19937 engine_;
};

/// What lets the sysop cut an effect short: a key typed and not yet read.
class KeyWatch {
 public:
  virtual ~KeyWatch() = default;
  /// True when a key waits unread (it stays for the next entry).
  virtual bool KeyWaiting() = 0;
  /// Sleeps up to `duration`, waking as soon as a key is typed.
  virtual void SleepUnlessKey(std::chrono::milliseconds duration) = 0;
};

/// The screen, the clock and the random source the primitives draw with.
/// Holds the part of a delay too short for the clock's millisecond sleep.
class Video {
 public:
  Video(platform::CellScreen& screen, platform::Clock& clock, RandomSource& random)
      : screen(screen), clock(clock), random(random) {}

  platform::CellScreen& screen;
  platform::Clock& clock;
  RandomSource& random;

  /// Lets a key typed during an effect finish it at once (none: effects always run whole).
  void WatchKeys(KeyWatch& keys) { keys_ = &keys; }
  /// True while a key the program has not read waits: every effect then
  /// draws its last state at once and pauses no more, until the key is read.
  bool Hurried();

  /// Sleeps `duration`, carrying what is below a millisecond to the next
  /// call; nothing while hurried, and a key typed meanwhile ends it.
  void Pause(std::chrono::microseconds duration);
  /// Shows the screen and holds it for `duration` (a notice's time to be read).
  void Hold(std::chrono::milliseconds duration);

 private:
  KeyWatch* keys_ = nullptr;
  std::chrono::microseconds owed_{0};
};

/// The PC text colours are the door's (common/color.h).
using common::Color;

/// A foreground on a background, packed into one attribute byte when written.
struct Colours {
  Color fg = Color::kLightGrey;
  Color bg = Color::kBlack;
  constexpr std::uint8_t Attribute() const {
    return platform::Attribute(static_cast<int>(fg), static_cast<int>(bg));
  }
};

/// Black on black: what the fades and clears leave.
inline constexpr Colours kAllBlack{Color::kBlack, Color::kBlack};

/// A cell of the screen, 1-based.
struct Place {
  int row = 1;
  int col = 1;
};

/// A rectangle of cells, corners included.
struct Area {
  int top = 1, left = 1, bottom = 1, right = 1;
};

/// Writes the text's characters in one attribute into consecutive cells from
/// `at`, running on into the next row; cells past the screen are dropped.
void PutText(Video& video, std::string_view text, Place at, std::uint8_t attr);

/// Sets the attribute of every cell of the area (rows of 80 cells), characters untouched.
void FillAttribute(Video& video, Area area, std::uint8_t attr);

/// One delay unit is 25 scan lines, 1.6 ms; a count of n sleeps n + 1 units, 0 none.
inline constexpr std::chrono::microseconds kRetraceUnit{1600};
void RetraceDelay(Video& video, int count);

/// A pseudo-random number from 0 to n - 1; n itself when n <= 0.
int RandomBelow(Video& video, int n);

}  // namespace dalwick::manager

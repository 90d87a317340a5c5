// The manager's direct "video memory" writers on the local cell screen, the
// retrace delay and the random numbers the screen effects rest on.
#pragma once

#include <chrono>
#include <cstdint>
#include <random>
#include <string_view>

#include "platform/clock.h"
#include "platform/screen.h"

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

/// The screen, the clock and the random source the primitives draw with.
/// Holds the part of a delay too short for the clock's millisecond sleep.
class Video {
 public:
  Video(platform::CellScreen& screen, platform::Clock& clock, RandomSource& random)
      : screen(screen), clock(clock), random(random) {}

  platform::CellScreen& screen;
  platform::Clock& clock;
  RandomSource& random;

  /// Sleeps `duration`, carrying what is below a millisecond to the next call.
  void Pause(std::chrono::microseconds duration);

 private:
  std::chrono::microseconds owed_{0};
};

/// Video mode, columns per row and the active page, as the BIOS reports them.
struct VideoMode {
  int mode = 3;
  int columns = platform::CellScreen::kCols;
  int page = 0;
};

/// The 80 x 25 colour text mode of the cell screen, page 0.
VideoMode GetVideoMode(const Video& video);

/// (fg AND 15) + 16 x (bg AND 15), plus the blink bit when fg is 16..31.
std::uint8_t PackAttribute(int foreground, int background);

/// Writes the text's characters in one attribute into consecutive cells from
/// (row, col), running on into the next row; cells past the screen are dropped.
/// Only page 0 is shown; writes to another page go nowhere.
void PutText(Video& video, std::string_view text, int row, int col, std::uint8_t attr, int page,
             int fast);

/// Sets the attribute of every cell of the rectangle (rows of 80 cells), characters untouched.
void FillAttribute(Video& video, int top, int left, int bottom, int right, std::uint8_t attr,
                   int page, int fast);

/// One delay unit is 25 scan lines, 1.6 ms; a count of n sleeps n + 1 units, 0 none.
inline constexpr std::chrono::microseconds kRetraceUnit{1600};
void RetraceDelay(Video& video, int count);

/// A pseudo-random number from 0 to n - 1; n itself when n <= 0.
int RandomBelow(Video& video, int n);

}  // namespace dalwick::manager

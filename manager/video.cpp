// The manager's direct "video memory" writers, retrace delay and random numbers.
#include "manager/video.h"

namespace dalwick::manager {
namespace {

// Writes text and attributes to the cell screen by linear offset, and paces the effects drawn
// there. A 1-based row and column become one offset, so a position past a row's end lands in the
// next row. RetraceDelay and Hold both sleep through Pause, which a waiting key cuts short.
constexpr int kCells = platform::CellScreen::kRows * platform::CellScreen::kCols;

// The cell at a linear cell offset from the top left, as video memory is laid out.
void PutAt(platform::CellScreen& screen, int offset, platform::Cell cell) {
  if (offset < 0 || offset >= kCells) return;
  screen.Put(offset / platform::CellScreen::kCols + 1, offset % platform::CellScreen::kCols + 1,
             cell);
}

}  // namespace

bool Video::Hurried() {
  return keys_ != nullptr && keys_->KeyWaiting();
}

void Video::Pause(std::chrono::microseconds duration) {
  if (Hurried()) {
    // A hurried effect also drops the carried fraction, so the next real pause starts from zero.
    owed_ = {};
    return;
  }
  owed_ += duration;
  // Only whole milliseconds are slept. With 1600 microseconds per call, the first sleeps 1 ms and
  // carries 600; the second has 2200, sleeps 2 ms and carries 200.
  const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(owed_);
  if (whole.count() <= 0) return;
  owed_ -= whole;
  if (keys_ != nullptr) {
    keys_->SleepUnlessKey(whole);
  } else {
    clock.Sleep(whole);
  }
}

void Video::Hold(std::chrono::milliseconds duration) {
  screen.Present();
  Pause(duration);
}

void PutText(Video& video, std::string_view text, Place at, std::uint8_t attr) {
  int offset = (at.row - 1) * platform::CellScreen::kCols + (at.col - 1);
  for (char ch : text) {
    PutAt(video.screen, offset++, platform::Cell{static_cast<std::uint8_t>(ch), attr});
  }
}

void FillAttribute(Video& video, Area area, std::uint8_t attr) {
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int col = area.left; col <= area.right; ++col) {
      const int offset = (row - 1) * 80 + (col - 1);
      // Only the offset is checked: row 2, column 0 gives 79, which is row 1, column 80.
      if (offset < 0 || offset >= kCells) continue;
      const int r = offset / 80 + 1;
      const int c = offset % 80 + 1;
      platform::Cell cell = video.screen.At(r, c);
      cell.attr = attr;
      video.screen.Put(r, c, cell);
    }
  }
}

void RetraceDelay(Video& video, int count) {
  if (count <= 0) return;
  video.Pause(kRetraceUnit * (count + 1));
}

int RandomBelow(Video& video, int n) {
  if (n <= 0) return n;
  return static_cast<int>(video.random.Next16() % static_cast<unsigned>(n));
}

}  // namespace dalwick::manager

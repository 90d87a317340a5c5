// A rectangle of the screen dissolved to blanks cell by cell in random order.
#include "manager/clrarea.h"

#include <utility>
#include <vector>

namespace dalwick::manager {

// Lists the cells of a rectangle, shuffles the list and blanks them in that order, presenting and
// waiting after each one, so the time taken grows with the area.
void ClearArea(Video& video, int top, int left, int bottom, int right, std::uint8_t attr,
               int fast) {
  const int page = GetVideoMode(video).page;
  const int rows = bottom - top + 1;
  const int cols = right - left + 1;
  // Reversed bounds draw nothing, and RandomBelow below gets a count of at least 1.
  if (rows <= 0 || cols <= 0) return;
  const int n = rows * cols;
  std::vector<std::pair<int, int>> cells;
  cells.reserve(static_cast<size_t>(n));
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) cells.emplace_back(row, col);
  }
  // Swapping only reorders the list, so each cell is still blanked exactly once.
  for (int k = 0; k < n; ++k) {
    const int j = RandomBelow(video, n);
    std::swap(cells[static_cast<size_t>(k)], cells[static_cast<size_t>(j)]);
  }
  for (const auto& [row, col] : cells) {
    PutText(video, " ", row, col, attr, page, fast);
    video.screen.Present();
    RetraceDelay(video, 1);
  }
}

}  // namespace dalwick::manager

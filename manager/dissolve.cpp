// clrarea: a rectangle of the screen dissolved to blanks cell by cell in random order.
#include "manager/dissolve.h"

#include <utility>
#include <vector>

namespace dalwick::manager {

void ClearArea(Video& video, Area area, Colours colours) {
  const std::uint8_t attr = colours.Attribute();
  const int rows = area.bottom - area.top + 1;
  const int cols = area.right - area.left + 1;
  if (rows <= 0 || cols <= 0) return;
  const int n = rows * cols;
  std::vector<std::pair<int, int>> cells;
  cells.reserve(static_cast<size_t>(n));
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int col = area.left; col <= area.right; ++col) cells.emplace_back(row, col);
  }
  for (int k = 0; k < n; ++k) {
    const int j = RandomBelow(video, n);
    std::swap(cells[static_cast<size_t>(k)], cells[static_cast<size_t>(j)]);
  }
  // A key typed meanwhile blanks the rest at once.
  bool hurried = false;
  for (const auto& [row, col] : cells) {
    PutText(video, " ", {row, col}, attr);
    if (!hurried && !(hurried = video.Hurried())) {
      video.screen.Present();
      RetraceDelay(video, 1);
    }
  }
  if (hurried) video.screen.Present();
}

}  // namespace dalwick::manager

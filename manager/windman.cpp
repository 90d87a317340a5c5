// Framed windows that can grow from their centre and cast a shadow.
#include "manager/windman.h"

#include <algorithm>

namespace dalwick::manager {
namespace {

// Draws a framed window, either at once or in stages growing from its centre. DrawWindow hands
// each stage's interior rectangle to DrawFrame, which takes its strings from BuildFrame, puts the
// border one cell outside the rectangle and draws the shadow last.
struct Rect {
  int r1, c1, r2, c2;
  bool operator==(const Rect&) const = default;
};

void DrawShadow(Video& video, const Rect& r, int shadow, int page, int fast) {
  if (shadow == 0) return;
  // -1 and -2 shade the left and bottom, -3 and below the right and bottom, changing attributes
  // only. A positive value is itself the attribute, and its shadow overwrites the characters too.
  if (shadow == -1 || shadow == -2) {
    const std::uint8_t attr = shadow == -1 ? 0 : 8;
    FillAttribute(video, r.r1, r.c1 - 3, r.r2 + 1, r.c1 - 2, attr, page, fast);
    FillAttribute(video, r.r2 + 2, r.c1 - 3, r.r2 + 2, r.c2 - 1, attr, page, fast);
  } else if (shadow <= -3) {
    FillAttribute(video, r.r1, r.c2 + 2, r.r2 + 1, r.c2 + 3, 8, page, fast);
    FillAttribute(video, r.r2 + 2, r.c1 + 1, r.r2 + 2, r.c2 + 3, 8, page, fast);
  } else {
    const auto attr = static_cast<std::uint8_t>(shadow & 0xFF);
    for (int row = r.r1; row <= r.r2 + 1; ++row) {
      PutText(video, "\xB0\xB0", row, r.c1 - 3, attr, page, fast);
    }
    PutText(video, std::string(static_cast<size_t>(std::max(r.c2 - r.c1 + 3, 0)), '\xB0'), r.r2 + 2,
            r.c1 - 3, attr, page, fast);
  }
}

void DrawFrame(Video& video, const Rect& r, int style, std::uint8_t borderAttr,
               std::uint8_t titleAttr, std::string_view title, int shadow, int page, int fast) {
  const int width = r.c2 - r.c1 + 1;
  FrameStrings frame = BuildFrame(style, width);
  // Four characters mean a width of at least 2, so width - 2 cannot go negative before the cast.
  if (!title.empty() && frame.top.size() >= 4) {
    const std::string shown(title.substr(0, static_cast<size_t>(width - 2)));
    // At width 10 a title keeps up to 8 characters; with its brackets it fills the 10 cells
    // between the corners.
    frame.top.replace(1, shown.size() + 2, "[" + shown + "]");
    PutText(video, frame.top, r.r1 - 1, r.c1 - 1, borderAttr, page, fast);
    PutText(video, shown, r.r1 - 1, r.c1 + 1, titleAttr, page, fast);
  } else {
    PutText(video, frame.top, r.r1 - 1, r.c1 - 1, borderAttr, page, fast);
  }
  for (int row = r.r1; row <= r.r2; ++row) {
    PutText(video, frame.side, row, r.c1 - 1, borderAttr, page, fast);
  }
  PutText(video, frame.bottom, r.r2 + 1, r.c1 - 1, borderAttr, page, fast);
  DrawShadow(video, r, shadow, page, fast);
}

}  // namespace

FrameStrings BuildFrame(int style, int width) {
  // A negative width counts as 0, leaving two characters so that front and back exist.
  const size_t inner = static_cast<size_t>(std::max(width, 0));
  const char line = style % 2 == 1 ? '\xC4' : '\xCD';
  auto framed = [&](char left, char fill, char right) {
    std::string text(inner + 2, fill);
    text.front() = left;
    text.back() = right;
    return text;
  };
  switch (style) {
    case 1:
      return {framed('\xDA', line, '\xBF'), framed('\xB3', ' ', '\xB3'),
              framed('\xC0', line, '\xD9')};
    case 2:
      return {framed('\xC9', line, '\xBB'), framed('\xBA', ' ', '\xBA'),
              framed('\xC8', line, '\xBC')};
    case 3:
      return {framed('\xD6', line, '\xB7'), framed('\xBA', ' ', '\xBA'),
              framed('\xD3', line, '\xBD')};
    case 4:
      return {framed('\xD5', line, '\xB8'), framed('\xB3', ' ', '\xB3'),
              framed('\xD4', line, '\xBE')};
    case 5:
      return {std::string(inner + 2, '\xDC'), framed('\xDD', ' ', '\xDE'),
              std::string(inner + 2, '\xDF')};
    default:
      return {std::string(inner + 2, ' '), std::string(inner + 2, ' '),
              std::string(inner + 2, ' ')};
  }
}

void DrawWindow(Video& video, int top, int left, int bottom, int right, int style, int borderFg,
                int background, int explodeDelay, int shadow, int titleFg, std::string_view title,
                int page, int fast) {
  const std::uint8_t borderAttr = PackAttribute(borderFg, background);
  const std::uint8_t titleAttr = PackAttribute(titleFg, background);
  const Rect full{top, left, bottom, right};
  const int h = bottom - top + 1;
  const int w = right - left + 1;
  // An empty window must leave here, since the step sizes below divide by h or w.
  if (explodeDelay == 0 || h <= 0 || w <= 0) {
    DrawFrame(video, full, style, borderAttr, titleAttr, title, shadow, page, fast);
    video.screen.Present();
    return;
  }
  // An even size starts inverted by one: rows 1 to 10 start as 6 and 5, and the first step makes
  // them 5 and 6.
  Rect r{top + h / 2, left + w / 2, bottom - h / 2, right - w / 2};
  int rowStep = 1;
  int colStep = 1;
  if (w < h) {
    rowStep = (w / 2 + h) / w;
  } else {
    // The longer side takes bigger steps so both finish about together: 40 columns by 10 rows
    // gives (5 + 40) / 10 = 4 columns per row.
    colStep = (h / 2 + w) / h;
  }
  rowStep = std::max(rowStep, 1);
  colStep = std::max(colStep, 1);
  do {
    // Clamping stops each edge exactly on its final position; overshooting would keep r from ever
    // equalling full and the loop from ending.
    r.r1 = std::max(top, r.r1 - rowStep);
    r.c1 = std::max(left, r.c1 - colStep);
    r.r2 = std::min(bottom, r.r2 + rowStep);
    r.c2 = std::min(right, r.c2 + colStep);
    DrawFrame(video, r, style, borderAttr, titleAttr, title, shadow, page, fast);
    video.screen.Present();
    // A negative delay still grows the window, paced by the fixed sleep alone.
    if (explodeDelay > 0) RetraceDelay(video, explodeDelay);
    video.clock.Sleep(kExplodeFramePace);
  } while (!(r == full));
}

}  // namespace dalwick::manager

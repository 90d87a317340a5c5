// windman: framed windows that can grow from their centre and cast a shadow.
#include "manager/window.h"

#include <algorithm>

namespace dalwick::manager {
namespace {

// Draws bordered windows in code page 437 characters, either in one go or as a series of growing
// frames. DrawWindow chooses the area of each step, DrawFrame paints border, blanks, title and
// shadow for that area, and Present follows each painted step. The growing area is a local value
// clamped to the interior, and the loop ends when the two are equal.
bool SameArea(const Area& a, const Area& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The frame takes one cell round r, so the shadow starts just beyond it and one row lower. With
// left 10 and right 20 the frame's left edge is column 9, a left shadow fills columns 7 and 8, and
// its bottom strip runs from 7 to 19.
void DrawShadow(Video& video, const Area& r, const Shadow& shadow) {
  switch (shadow.kind) {
    case ShadowKind::kNone:
      return;
    case ShadowKind::kBlackLeft:
    case ShadowKind::kGreyLeft: {
      const std::uint8_t attr = shadow.kind == ShadowKind::kBlackLeft ? 0 : 8;
      FillAttribute(video, {r.top, r.left - 3, r.bottom + 1, r.left - 2}, attr);
      FillAttribute(video, {r.bottom + 2, r.left - 3, r.bottom + 2, r.right - 1}, attr);
      return;
    }
    case ShadowKind::kGreyRight:
      FillAttribute(video, {r.top, r.right + 2, r.bottom + 1, r.right + 3}, 8);
      FillAttribute(video, {r.bottom + 2, r.left + 1, r.bottom + 2, r.right + 3}, 8);
      return;
    case ShadowKind::kShadeLeft: {
      const std::uint8_t attr = shadow.shade.Attribute();
      for (int row = r.top; row <= r.bottom + 1; ++row) {
        PutText(video, "\xB0\xB0", {row, r.left - 3}, attr);
      }
      const auto width = static_cast<size_t>(std::max(r.right - r.left + 3, 0));
      PutText(video, std::string(width, '\xB0'), {r.bottom + 2, r.left - 3}, attr);
      return;
    }
  }
}

// While the window grows, r is smaller than window.interior, so the title is cut to the width of
// the current step.
void DrawFrame(Video& video, const Window& window, const Area& r) {
  const std::uint8_t borderAttr = Colours{window.border, window.background}.Attribute();
  const std::uint8_t titleAttr = Colours{window.titleColour, window.background}.Attribute();
  const int width = r.right - r.left + 1;
  FrameStrings frame = BuildFrame(window.style, width);
  const std::string_view title = window.title;
  // Four characters mean a width of at least 2, which keeps width - 2 from going negative. At
  // width 10 a title is cut to 8 characters, and with its brackets fills the 10 cells between the
  // corners.
  if (!title.empty() && frame.top.size() >= 4) {
    const std::string shown(title.substr(0, static_cast<size_t>(width - 2)));
    frame.top.replace(1, shown.size() + 2, "[" + shown + "]");
    PutText(video, frame.top, {r.top - 1, r.left - 1}, borderAttr);
    PutText(video, shown, {r.top - 1, r.left + 1}, titleAttr);
  } else {
    PutText(video, frame.top, {r.top - 1, r.left - 1}, borderAttr);
  }
  // The side string carries the interior's blanks, so each larger frame also wipes out the border
  // of the one before.
  for (int row = r.top; row <= r.bottom; ++row) {
    PutText(video, frame.side, {row, r.left - 1}, borderAttr);
  }
  PutText(video, frame.bottom, {r.bottom + 1, r.left - 1}, borderAttr);
  DrawShadow(video, r, window.shadow);
}

}  // namespace

FrameStrings BuildFrame(BoxStyle style, int width) {
  const size_t inner = static_cast<size_t>(std::max(width, 0));
  // Odd styles have single horizontal lines and even ones double; the cases below choose only
  // corners and sides.
  const char line = static_cast<int>(style) % 2 == 1 ? '\xC4' : '\xCD';
  auto framed = [&](char left, char fill, char right) {
    std::string text(inner + 2, fill);
    text.front() = left;
    text.back() = right;
    return text;
  };
  switch (style) {
    case BoxStyle::kSingle:
      return {framed('\xDA', line, '\xBF'), framed('\xB3', ' ', '\xB3'),
              framed('\xC0', line, '\xD9')};
    case BoxStyle::kDouble:
      return {framed('\xC9', line, '\xBB'), framed('\xBA', ' ', '\xBA'),
              framed('\xC8', line, '\xBC')};
    case BoxStyle::kDoubleSides:
      return {framed('\xD6', line, '\xB7'), framed('\xBA', ' ', '\xBA'),
              framed('\xD3', line, '\xBD')};
    case BoxStyle::kDoubleTop:
      return {framed('\xD5', line, '\xB8'), framed('\xB3', ' ', '\xB3'),
              framed('\xD4', line, '\xBE')};
    case BoxStyle::kHalfBlocks:
      return {std::string(inner + 2, '\xDC'), framed('\xDD', ' ', '\xDE'),
              std::string(inner + 2, '\xDF')};
    default:
      return {std::string(inner + 2, ' '), std::string(inner + 2, ' '),
              std::string(inner + 2, ' ')};
  }
}

void DrawWindow(Video& video, const Window& window) {
  const Area& full = window.interior;
  const int h = full.bottom - full.top + 1;
  const int w = full.right - full.left + 1;
  // An empty interior must leave here, because the step sizes below divide by w or h.
  if (!window.explode || h <= 0 || w <= 0) {
    DrawFrame(video, window, full);
    video.screen.Present();
    return;
  }
  // An odd height of 5 starts as one row; an even one of 4 starts with top one below bottom, which
  // the first step puts right.
  Area r{full.top + h / 2, full.left + w / 2, full.bottom - h / 2, full.right - w / 2};
  int rowStep = 1;
  int colStep = 1;
  // The longer side takes the rounded ratio as its step so that both finish at about the same
  // time: 60 columns by 10 rows give colStep (5 + 60) / 10 = 6, and both need 5 frames.
  if (w < h) {
    rowStep = (w / 2 + h) / w;
  } else {
    colStep = (h / 2 + w) / h;
  }
  rowStep = std::max(rowStep, 1);
  colStep = std::max(colStep, 1);
  do {
    r.top = std::max(full.top, r.top - rowStep);
    r.left = std::max(full.left, r.left - colStep);
    r.bottom = std::min(full.bottom, r.bottom + rowStep);
    r.right = std::min(full.right, r.right + colStep);
    if (video.Hurried()) r = full;  // a key typed meanwhile: the whole window at once
    DrawFrame(video, window, r);
    video.screen.Present();
    if (window.explodeDelay > 0) RetraceDelay(video, window.explodeDelay);
    video.Pause(kExplodeFramePace);
  } while (!SameArea(r, full));
}

}  // namespace dalwick::manager

// Framed boxes on both screens: border styles, a title, a fill and a shadow (DOS module boxit).
#include "console/box.h"

#include <string>

#include "console/display.h"

namespace dalwick::console {
namespace {

// Code page 437 border characters of one style.
struct Border {
  char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal, leftOfTitle, rightOfTitle;
};

Border BorderOf(BoxBorder border) {
  switch (border) {
    case BoxBorder::kSingle:
      return {'\xDA', '\xBF', '\xC0', '\xD9', '\xB3', '\xC4', '\xB4', '\xC3'};
    case BoxBorder::kDouble:
      return {'\xC9', '\xBB', '\xC8', '\xBC', '\xBA', '\xCD', '\xB5', '\xC6'};
    case BoxBorder::kDoubleSides:
      return {'\xD6', '\xB7', '\xD3', '\xBD', '\xBA', '\xC4', '\xB4', '\xC3'};
    case BoxBorder::kDoubleTopBottom:
      return {'\xD5', '\xB8', '\xD4', '\xBE', '\xB3', '\xCD', '\xB5', '\xC6'};
    case BoxBorder::kBlank:
      break;
  }
  return {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
}

// A border line: its first character, count copies of the middle one, its last.
std::string Edge(char first, char middle, int count, char last) {
  std::string text(1, first);
  text.append(count > 0 ? count : 0, middle);
  text += last;
  return text;
}

void Show(Console& console, const std::string& text, Colors colors, int row = 0, int col = 0) {
  DisplayAt(console, text, colors, {.row = row, .col = col});
}

// Darkens the cells from (row, fromCol) to (row, toCol): what stands there is
// read back from the local screen and shown again on the shadow colour, in the
// foreground of the last cell 8 lower (grey when that leaves no colour).
void ShadowRun(Console& console, int row, int fromCol, int toCol, Color shadow) {
  // The status rows belong to the sysop; the text window ends at row 23.
  if (row < 1 || row > 23) return;
  std::string chars;
  int lastFg = 0;
  int firstCol = 0;
  for (int col = fromCol; col <= toCol; ++col) {
    if (col < 1 || col > platform::CellScreen::kCols) continue;
    const platform::Cell cell = console.screen.At(row, col);
    if (firstCol == 0) firstCol = col;
    chars += static_cast<char>(cell.ch);
    lastFg = cell.attr & 15;
  }
  if (chars.empty()) return;
  const int fg = lastFg - 8 >= 1 ? lastFg - 8 : 8;
  Show(console, chars, {.fg = static_cast<Color>(fg), .bg = shadow}, row, firstCol);
}

}  // namespace

void BoxIt(Console& console, BoxArea area, const BoxLook& look) {
  const auto [top, left, bottom, right] = area;
  const Border b = BorderOf(look.border);
  const Colors frame = look.frame;
  const int width = right - left - 1;
  std::string_view title = look.title;
  if (static_cast<int>(title.size()) > width - 4) title = {};
  // A caller without ANSI gets no cursor positioning: each row of the box
  // goes whole, from the line's start, with a line break after it (the inside
  // blank), so the frame arrives as rows and not as one run of characters.
  const bool rows = !console.session.ansiGraphics;
  const int from = rows ? 1 : left;
  const std::string margin = rows ? std::string(left > 1 ? left - 1 : 0, ' ') : std::string();
  // A shadow is read back from the local screen; without positioning it would
  // reach the caller as stray text.
  const bool shadowed = !rows && look.shadow && common::ColorNumber(*look.shadow) <= 7;
  const auto endRow = [&] {
    if (rows) NewLines(console, 1);
  };

  if (title.empty()) {
    Show(console, margin + Edge(b.topLeft, b.horizontal, width, b.topRight), frame, top, from);
  } else {
    std::string titled = " ";
    titled += title;
    titled += ' ';
    const int spare = width - static_cast<int>(titled.size());
    const int side = spare / 2 - 1;
    Show(console, margin + Edge(b.topLeft, b.horizontal, side, b.leftOfTitle), frame, top, from);
    Show(console, titled, look.titleColors);
    Show(console, Edge(b.rightOfTitle, b.horizontal, spare % 2 != 0 ? side + 1 : side, b.topRight),
         frame);
  }
  endRow();

  const std::string inside(width > 0 ? width : 0, look.fill ? look.fillChar : ' ');
  for (int row = top + 1; row <= bottom - 1; ++row) {
    if (rows) {
      Show(console, margin + b.vertical + inside + b.vertical, frame, row, from);
      endRow();
      continue;
    }
    Show(console, std::string(1, b.vertical), frame, row, left);
    if (look.fill) Show(console, inside, *look.fill);
    Show(console, std::string(1, b.vertical), frame, row, right);
    if (shadowed) ShadowRun(console, row, right + 1, right + 2, *look.shadow);
  }

  Show(console, margin + Edge(b.bottomLeft, b.horizontal, width, b.bottomRight), frame, bottom,
       from);
  endRow();
  if (shadowed) {
    ShadowRun(console, bottom, right + 1, right + 2, *look.shadow);
    ShadowRun(console, bottom + 1, left + 2, right + 2, *look.shadow);
  }

  if (look.fill) {
    console.screen.SetTextAttribute(platform::Attribute(common::ColorNumber(look.fill->fg),
                                                        common::ColorNumber(look.fill->bg)));
  }
}

}  // namespace dalwick::console

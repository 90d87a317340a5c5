// The local 80 x 25 text screen in memory: the "video memory" both programs
// write, with the ANSI interpreter that renders what the door sends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/color.h"

namespace dalwick::platform {

class CellScreen;

/// Shows the cell screen somewhere (the sysop's terminal), or nowhere.
class Renderer {
 public:
  virtual ~Renderer() = default;
  /// Brings the display up to date with the screen; only what changed need be drawn.
  virtual void Present(const CellScreen& screen) = 0;
  /// Sounds the terminal's bell.
  virtual void Beep() {}
};

/// One character cell: a code page 437 character and a PC attribute byte.
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

/// Attribute byte of fg (0..15) on bg (0..7), with the blink bit. This is the
/// one packing rule: bits 0-3 foreground, 4-6 background, 7 blink; higher
/// bits of either colour are dropped, so no background sets the blink bit.
constexpr std::uint8_t Attribute(int fg, int bg, bool blink = false) {
  return static_cast<std::uint8_t>((fg & 15) | ((bg & 7) << 4) | (blink ? 0x80 : 0));
}

/// The attribute byte of named colours.
constexpr std::uint8_t Attribute(common::Colors colors) {
  return Attribute(common::ColorNumber(colors.fg), common::ColorNumber(colors.bg), colors.blink);
}

/// The attribute byte of fg on bg, where a foreground of 16..31 is the
/// blinking form of fg - 16.
constexpr std::uint8_t PackAttr(int fg, int bg) {
  return Attribute(fg, bg, (fg & 16) != 0);
}

/// A foreground (16..31 when blinking) and a background (0..7).
struct UnpackedAttr {
  int fg = 7;
  int bg = 0;
};

/// Splits an attribute byte; a blinking one gives a foreground of 16..31.
constexpr UnpackedAttr UnpackAttr(std::uint8_t attr) {
  return {.fg = (attr & 0x80) != 0 ? (attr & 15) + 16 : attr & 15, .bg = (attr >> 4) & 7};
}

/// An 80 x 25 cell screen with a cursor, a text window (the rows that scroll),
/// the screen's own text colour, and an ANSI interpreter for byte streams.
/// Rows and columns are 1-based; positions outside the screen are ignored.
class CellScreen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;

  CellScreen();

  /// The cell at (row, col); a blank in white on black outside the screen.
  Cell At(int row, int col) const;
  /// Writes one cell directly, as a write to video memory would.
  void Put(int row, int col, Cell cell);
  /// The characters of a row as they stand (code page 437 bytes).
  std::string RowText(int row) const;

  /// Interprets bytes as the DOS console with an ANSI driver shows them:
  /// CSI H/f, A, B, C, D, J, K, m, s, u; CR, LF, BS, BEL; printable bytes.
  void Write(std::string_view bytes);

  /// Fills the whole screen with blanks in `attr` and homes the cursor.
  void Clear(std::uint8_t attr);
  /// Fills part of a row with blanks in `attr`.
  void ClearRow(int row, int fromCol, int toCol, std::uint8_t attr);

  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }
  /// Puts the cursor at (row, col), clamped into the screen.
  void SetCursor(int row, int col);
  bool CursorVisible() const { return cursorVisible_; }
  void ShowCursor(bool visible);

  /// The rows that scroll when a line feed passes the bottom.
  void SetWindow(int top, int bottom);
  int WindowTop() const { return windowTop_; }
  int WindowBottom() const { return windowBottom_; }

  /// The colour the screen's own output uses (and ANSI sequences change).
  std::uint8_t TextAttribute() const { return attr_; }
  void SetTextAttribute(std::uint8_t attr) { attr_ = attr; }

  /// Number of BEL characters written so far.
  int BellCount() const { return bells_; }

  /// Grows with every change; a renderer can skip work when it has not moved.
  std::uint64_t Version() const { return version_; }

  /// Where the screen is shown; nullptr (the default) shows it nowhere.
  void AttachRenderer(Renderer* renderer) { renderer_ = renderer; }
  /// Brings the attached renderer up to date.
  void Present();
  /// Rings the attached renderer's bell.
  void Beep();

 private:
  void PutChar(std::uint8_t ch);
  void LineFeed();
  void ScrollWindowUp();
  void RunCsi(char final);
  void ApplySgr();
  void Touch() { ++version_; }

  std::array<Cell, kRows * kCols> cells_{};
  int cursorRow_ = 1;
  int cursorCol_ = 1;
  int savedRow_ = 1;
  int savedCol_ = 1;
  bool cursorVisible_ = true;
  int windowTop_ = 1;
  int windowBottom_ = kRows;
  std::uint8_t attr_ = 0x07;
  int bells_ = 0;
  std::uint64_t version_ = 0;
  Renderer* renderer_ = nullptr;

  // ANSI parser state: 0 plain, 1 after ESC, 2 inside CSI.
  int parseState_ = 0;
  std::string params_;
  std::vector<int> sgr_;
  // True after a character went into column 80: the next one wraps first.
  bool pendingWrap_ = false;
};

}  // namespace dalwick::platform

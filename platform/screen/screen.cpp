// The local 80 x 25 text screen in memory and its ANSI interpreter.
#include "platform/screen/screen.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace dalwick::platform {
namespace {

constexpr std::uint8_t kEsc = 27;

// ANSI colour numbers 30..37 run red-green order; the PC's run blue-green-red.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::vector<int> ParseParams(const std::string& text) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 9999);
      any = true;
    } else if (c == ';') {
      values.push_back(any ? value : -1);
      value = 0;
      any = false;
    }
  }
  values.push_back(any ? value : -1);
  return values;
}

int Param(const std::vector<int>& values, size_t index, int fallback) {
  if (index >= values.size() || values[index] < 0) return fallback;
  return values[index];
}

}  // namespace

CellScreen::CellScreen() {
  Clear(0x07);
}

Cell CellScreen::At(int row, int col) const {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return Cell{};
  return cells_[(row - 1) * kCols + (col - 1)];
}

void CellScreen::Put(int row, int col, Cell cell) {
  if (row < 1 || row > kRows || col < 1 || col > kCols) return;
  cells_[(row - 1) * kCols + (col - 1)] = cell;
  Touch();
}

std::string CellScreen::RowText(int row) const {
  std::string text;
  for (int col = 1; col <= kCols; ++col) text += static_cast<char>(At(row, col).ch);
  return text;
}

void CellScreen::Clear(std::uint8_t attr) {
  cells_.fill(Cell{' ', attr});
  cursorRow_ = 1;
  cursorCol_ = 1;
  Touch();
}

void CellScreen::ClearRow(int row, int fromCol, int toCol, std::uint8_t attr) {
  for (int col = std::max(fromCol, 1); col <= std::min(toCol, kCols); ++col) {
    Put(row, col, Cell{' ', attr});
  }
}

void CellScreen::SetCursor(int row, int col) {
  // A placed cursor starts afresh: the wrap a full row left pending is off.
  pendingWrap_ = false;
  cursorRow_ = std::clamp(row, 1, kRows);
  cursorCol_ = std::clamp(col, 1, kCols + 1);
  if (cursorCol_ > kCols) cursorCol_ = kCols;
  Touch();
}

void CellScreen::ShowCursor(bool visible) {
  cursorVisible_ = visible;
  Touch();
}

void CellScreen::SetWindow(int top, int bottom) {
  top = std::clamp(top, 1, kRows);
  bottom = std::clamp(bottom, top, kRows);
  windowTop_ = top;
  windowBottom_ = bottom;
}

void CellScreen::Present() {
  if (renderer_ != nullptr) renderer_->Present(*this);
}

void CellScreen::Beep() {
  ++bells_;
  if (renderer_ != nullptr) renderer_->Beep();
}

void CellScreen::Write(std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (parseState_) {
      case 1:
        if (byte == '[') {
          parseState_ = 2;
          params_.clear();
        } else {
          // A lone escape shows as the PC character it is (a left arrow).
          parseState_ = 0;
          PutChar(kEsc);
          if (byte != kEsc) PutChar(byte);
        }
        continue;
      case 2:
        if ((byte >= '0' && byte <= '9') || byte == ';' || byte == '?' || byte == '=') {
          if (params_.size() < 64) params_ += c;
        } else {
          parseState_ = 0;
          RunCsi(c);
        }
        continue;
      default:
        break;
    }
    switch (byte) {
      case kEsc:
        parseState_ = 1;
        break;
      case '\r':
        cursorCol_ = 1;
        pendingWrap_ = false;
        break;
      case '\n':
        LineFeed();
        break;
      case 8:
        pendingWrap_ = false;
        if (cursorCol_ > 1) --cursorCol_;
        break;
      case 7:
        Beep();
        break;
      case 0:
        break;
      default:
        PutChar(byte);
        break;
    }
  }
  Touch();
}

void CellScreen::PutChar(std::uint8_t ch) {
  // The cursor stays on column 80 after the last cell of a row and wraps only
  // when the next character comes, so a full-width line never scrolls the window.
  if (pendingWrap_) {
    pendingWrap_ = false;
    cursorCol_ = 1;
    LineFeed();
  }
  Put(cursorRow_, cursorCol_, Cell{ch, attr_});
  if (cursorCol_ < kCols) {
    ++cursorCol_;
  } else {
    pendingWrap_ = true;
  }
}

void CellScreen::LineFeed() {
  pendingWrap_ = false;
  if (cursorRow_ == windowBottom_) {
    ScrollWindowUp();
  } else if (cursorRow_ < kRows) {
    ++cursorRow_;
  }
}

void CellScreen::ScrollWindowUp() {
  for (int row = windowTop_; row < windowBottom_; ++row) {
    std::copy_n(&cells_[row * kCols], kCols, &cells_[(row - 1) * kCols]);
  }
  std::fill_n(&cells_[(windowBottom_ - 1) * kCols], kCols, Cell{' ', attr_});
  Touch();
}

void CellScreen::RunCsi(char final) {
  const std::vector<int> p = ParseParams(params_);
  pendingWrap_ = false;
  switch (final) {
    case 'H':
    case 'f':
      SetCursor(Param(p, 0, 1), Param(p, 1, 1));
      break;
    case 'A':
      cursorRow_ = std::max(1, cursorRow_ - std::max(1, Param(p, 0, 1)));
      break;
    case 'B':
      cursorRow_ = std::min(kRows, cursorRow_ + std::max(1, Param(p, 0, 1)));
      break;
    case 'C':
      cursorCol_ = std::min(kCols, cursorCol_ + std::max(1, Param(p, 0, 1)));
      break;
    case 'D':
      cursorCol_ = std::max(1, cursorCol_ - std::max(1, Param(p, 0, 1)));
      break;
    case 'J':
      // The DOS driver clears the whole screen for any form and homes the cursor.
      Clear(attr_);
      break;
    case 'K':
      ClearRow(cursorRow_, cursorCol_, kCols, attr_);
      break;
    case 'm':
      sgr_ = p;
      ApplySgr();
      break;
    case 's':
      savedRow_ = cursorRow_;
      savedCol_ = cursorCol_;
      break;
    case 'u':
      SetCursor(savedRow_, savedCol_);
      break;
    default:
      break;  // Device status requests and the like have no effect on the screen.
  }
}

void CellScreen::ApplySgr() {
  // Attributes add up from sequence to sequence, as the DOS driver has them:
  // "[1;31;40m" then "[5;31;40m" is bright red and blinking.
  int fg = attr_ & 7;
  bool bold = (attr_ & 8) != 0;
  int bg = (attr_ >> 4) & 7;
  bool blink = (attr_ & 0x80) != 0;
  for (size_t i = 0; i < sgr_.size(); ++i) {
    const int v = sgr_[i] < 0 ? 0 : sgr_[i];
    if (v == 0) {
      fg = 7;
      bg = 0;
      bold = false;
      blink = false;
    } else if (v == 1) {
      bold = true;
    } else if (v == 5) {
      blink = true;
    } else if (v == 7) {
      std::swap(fg, bg);
    } else if (v >= 30 && v <= 37) {
      fg = kAnsiToPc[v - 30];
    } else if (v >= 40 && v <= 47) {
      bg = kAnsiToPc[v - 40];
    }
  }
  attr_ = Attribute(fg | (bold ? 8 : 0), bg, blink);
}

}  // namespace dalwick::platform

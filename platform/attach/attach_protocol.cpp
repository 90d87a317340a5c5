// The attach protocol's frames: encoding, cutting a stream into frames, and
// the screen as a whole or as runs of changed cells.
#include "platform/attach/attach_protocol.h"

namespace dalwick::platform::attach {
namespace {

constexpr int kRows = CellScreen::kRows;
constexpr int kCols = CellScreen::kCols;
constexpr std::size_t kCursorBytes = 3;
// A whole-screen payload takes 25 * 80 * 2 + 3 = 4003 bytes. It is the exact size ApplyScreen
// demands and the cut-off at which EncodeChanges gives up on a diff.
constexpr std::size_t kScreenBytes = kRows * kCols * 2 + kCursorBytes;

// Low byte first. A negative value goes out as its low 16 bits, so -3 becomes FD FF.
void PutU16(std::string& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// The bytes pass through unsigned char because a plain char may be signed and would spread its
// sign over the result. The caller makes sure that at + 1 exists.
int GetU16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void PutCursor(std::string& out, const ScreenImage& image) {
  out += static_cast<char>(image.cursorRow);
  out += static_cast<char>(image.cursorCol);
  out += static_cast<char>(image.cursorVisible ? 1 : 0);
}

bool GetCursor(ScreenImage& image, std::string_view bytes) {
  const int row = static_cast<unsigned char>(bytes[0]);
  const int col = static_cast<unsigned char>(bytes[1]);
  // Checked before anything is stored, so a refused position leaves the old cursor in place.
  if (row < 1 || row > kRows || col < 1 || col > kCols) return false;
  image.cursorRow = row;
  image.cursorCol = col;
  image.cursorVisible = bytes[2] != 0;
  return true;
}

void PutCell(std::string& out, Cell cell) {
  out += static_cast<char>(cell.ch);
  out += static_cast<char>(cell.attr);
}

Cell GetCell(std::string_view bytes, std::size_t at) {
  return Cell{static_cast<std::uint8_t>(bytes[at]), static_cast<std::uint8_t>(bytes[at + 1])};
}

}  // namespace

std::string EncodeFrame(FrameType type, std::string_view payload) {
  std::string out;
  out.reserve(3 + payload.size());
  out += static_cast<char>(type);
  PutU16(out, static_cast<int>(payload.size()));
  out.append(payload);
  return out;
}

std::optional<Frame> FrameReader::Next() {
  if (broken_ || buffer_.size() < 3) return std::nullopt;
  const std::size_t length = static_cast<std::size_t>(GetU16(buffer_, 1));
  // Judged from the head alone, without waiting for the payload; from here on Next returns
  // nothing, whatever is fed.
  if (length > kMaxPayload) {
    broken_ = true;
    return std::nullopt;
  }
  if (buffer_.size() < 3 + length) return std::nullopt;
  Frame frame{static_cast<FrameType>(buffer_[0]), buffer_.substr(3, length)};
  buffer_.erase(0, 3 + length);
  return frame;
}

std::string EncodeInfo(const NodeInfo& info) {
  std::string out;
  PutU16(out, info.node);
  PutU16(out, info.timeLeft);
  out += static_cast<char>(info.viewerAttached ? 1 : 0);
  out += info.callerName;
  return out;
}

std::optional<NodeInfo> DecodeInfo(std::string_view payload) {
  if (payload.size() < 5) return std::nullopt;
  NodeInfo info;
  info.node = GetU16(payload, 0);
  // The cast brings the sign back: FD FF reads as 65533 and becomes -3.
  info.timeLeft = static_cast<std::int16_t>(GetU16(payload, 2));
  info.viewerAttached = payload[4] != 0;
  info.callerName = std::string(payload.substr(5));
  return info;
}

ScreenImage ImageOf(const CellScreen& screen) {
  ScreenImage image;
  for (int row = 1; row <= kRows; ++row) {
    for (int col = 1; col <= kCols; ++col) {
      image.cells[(row - 1) * kCols + (col - 1)] = screen.At(row, col);
    }
  }
  image.cursorRow = screen.CursorRow();
  image.cursorCol = screen.CursorCol();
  image.cursorVisible = screen.CursorVisible();
  return image;
}

std::string EncodeScreen(const ScreenImage& now) {
  std::string payload;
  payload.reserve(kScreenBytes);
  for (Cell cell : now.cells) PutCell(payload, cell);
  PutCursor(payload, now);
  return EncodeFrame(FrameType::kScreen, payload);
}

std::string EncodeChanges(const ScreenImage& shown, const ScreenImage& now) {
  if (shown == now) return {};
  std::string payload;
  // The cursor leads every diff, so moving it alone gives a valid payload of three bytes.
  PutCursor(payload, now);
  for (int row = 0; row < kRows; ++row) {
    int col = 0;
    while (col < kCols) {
      const std::size_t at = static_cast<std::size_t>(row * kCols + col);
      if (shown.cells[at] == now.cells[at]) {
        ++col;
        continue;
      }
      // A run goes on over one unchanged cell (2 bytes): cheaper than a new run head (3).
      int end = col + 1;
      int last = col;
      // last is the newest changed cell, end the cell being looked at. With changes in columns 0
      // and 2 the run covers three cells, 9 bytes against 10 for two runs; with changes in 0 and 3
      // it stops at end = 3, since joining would take 11.
      while (end < kCols && end - last <= 2) {
        if (!(shown.cells[at + static_cast<std::size_t>(end - col)] ==
              now.cells[at + static_cast<std::size_t>(end - col)])) {
          last = end;
        }
        ++end;
      }
      const int count = last - col + 1;
      payload += static_cast<char>(row + 1);
      payload += static_cast<char>(col + 1);
      payload += static_cast<char>(count);
      for (int i = 0; i < count; ++i) PutCell(payload, now.cells[at + static_cast<std::size_t>(i)]);
      // A full row costs 3 + 160 bytes, so 24 changed rows make 3 + 24 * 163 = 3915 and stay a
      // diff, while the 25th makes 4078 and the whole screen goes instead.
      if (payload.size() >= kScreenBytes) return EncodeScreen(now);
      col = last + 1;
    }
  }
  return EncodeFrame(FrameType::kDiff, payload);
}

bool ApplyScreen(ScreenImage& image, std::string_view payload) {
  if (payload.size() != kScreenBytes) return false;
  // The cells are overwritten before the cursor is checked, so a bad cursor returns false with the
  // new cells in place.
  for (std::size_t i = 0; i < image.cells.size(); ++i) image.cells[i] = GetCell(payload, i * 2);
  return GetCursor(image, payload.substr(kScreenBytes - kCursorBytes));
}

bool ApplyDiff(ScreenImage& image, std::string_view payload) {
  if (payload.size() < kCursorBytes || !GetCursor(image, payload)) return false;
  std::size_t at = kCursorBytes;
  while (at < payload.size()) {
    if (payload.size() - at < 3) return false;
    const int row = static_cast<unsigned char>(payload[at]);
    const int col = static_cast<unsigned char>(payload[at + 1]);
    const int count = static_cast<unsigned char>(payload[at + 2]);
    at += 3;
    // at already stands past the head, so the size test counts cell bytes only. Column 80 with
    // count 2 would end in column 81 and is refused; what passes keeps the index below at 1999 or
    // less.
    if (row < 1 || row > kRows || col < 1 || count < 1 || col + count - 1 > kCols ||
        payload.size() - at < static_cast<std::size_t>(count) * 2) {
      return false;
    }
    for (int i = 0; i < count; ++i) {
      image.cells[static_cast<std::size_t>((row - 1) * kCols + col - 1 + i)] = GetCell(payload, at);
      at += 2;
    }
  }
  return true;
}

}  // namespace dalwick::platform::attach

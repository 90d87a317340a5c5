// The attach protocol: what a door and a viewer (`dalwick attach`) say to each
// other over the door's Unix socket.
//
// Every frame is one type byte, the payload's length (2 bytes, little-endian)
// and the payload. The viewer speaks first.
//
// Viewer to door:
//   'H' hello    1 byte: 'V' to view the screen and send keys, 'L' to list (the
//                door answers 'I' and closes).
//   'K' key      1 or 2 bytes: a PC key as the BIOS gives it (a character, or
//                0 followed by the scan code of an extended key).
//   'E' shell ended: the shell that 'X' asked for has ended.
// Door to viewer:
//   'I' info     node (2 bytes), time left in minutes (2 bytes, signed), 1 when
//                a viewer is attached (1 byte), then the caller's name.
//   'R' refused  the reason, as text for the sysop; the door closes after it.
//   'S' screen   all 25 x 80 cells row by row, each the character then the
//                attribute byte (4000 bytes), then the cursor (row, column,
//                1 when visible).
//   'D' diff     the cursor (3 bytes as in 'S'), then runs of changed cells:
//                row, column, count (1 byte each) and count cells (2 bytes each).
//   'B' bell     ring the viewer's bell.
//   'X' shell    run the sysop's shell in the viewer's own terminal, then answer 'E'.
//
// A door sends the screen whole after the hello and differences after that.
// It never waits for a viewer: while one frame is still on its way, changes
// pile up in the screen and go as one difference when the viewer has read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/screen.h"

namespace dalwick::platform::attach {

enum class FrameType : char {
  kHello = 'H',
  kKey = 'K',
  kShellEnded = 'E',
  kInfo = 'I',
  kRefused = 'R',
  kScreen = 'S',
  kDiff = 'D',
  kBell = 'B',
  kShell = 'X',
};

inline constexpr char kModeView = 'V';
inline constexpr char kModeList = 'L';

/// The largest payload either side accepts (a whole screen fits).
inline constexpr std::size_t kMaxPayload = 8192;

struct Frame {
  FrameType type;
  std::string payload;
};

/// One frame as bytes on the socket.
std::string EncodeFrame(FrameType type, std::string_view payload = {});

/// Cuts the byte stream from a socket into frames.
class FrameReader {
 public:
  /// Adds what the socket gave.
  void Feed(std::string_view bytes) { buffer_.append(bytes); }
  /// The next whole frame, or nullopt when it has not all come yet.
  std::optional<Frame> Next();
  /// True once a frame announced more than kMaxPayload: the peer is not
  /// speaking this protocol and the connection should go.
  bool Broken() const { return broken_; }

 private:
  std::string buffer_;
  bool broken_ = false;
};

/// What a door tells about itself: for the list of nodes and the viewer.
struct NodeInfo {
  int node = 0;
  int timeLeft = 0;
  bool viewerAttached = false;
  std::string callerName;
};
std::string EncodeInfo(const NodeInfo& info);
std::optional<NodeInfo> DecodeInfo(std::string_view payload);

/// The cells and cursor a viewer shows.
struct ScreenImage {
  std::array<Cell, CellScreen::kRows * CellScreen::kCols> cells{};
  int cursorRow = 1;
  int cursorCol = 1;
  bool cursorVisible = true;
  bool operator==(const ScreenImage&) const = default;
};

/// The screen's cells and cursor as they stand.
ScreenImage ImageOf(const CellScreen& screen);

/// The frame that brings a viewer showing `shown` to `now`: a difference, or
/// the whole screen when that is shorter; "" when nothing changed.
std::string EncodeChanges(const ScreenImage& shown, const ScreenImage& now);
/// The whole screen as one frame.
std::string EncodeScreen(const ScreenImage& now);

/// Applies an 'S' or 'D' payload to what the viewer shows; false (and
/// nothing or part applied) when the payload is malformed.
bool ApplyScreen(ScreenImage& image, std::string_view payload);
bool ApplyDiff(ScreenImage& image, std::string_view payload);

}  // namespace dalwick::platform::attach

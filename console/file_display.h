// Text files shown to the caller and the sysop: page by page, or in one piece
// for an ANSI animation; and files sent as they stand, stoppable by the caller.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "platform/files/file_names.h"

namespace dalwick::console {

/// How a file starts and is drawn.
enum class ShowMode : std::uint8_t {
  kFromTop,     // from row 1, column 1 of what is on screen
  kClearFirst,  // both screens cleared first
  kPositioned,  // each line placed with DisplayAt (no raw copy to the caller)
};

struct ShowFileOptions {
  ShowMode mode = ShowMode::kClearFirst;
  bool pauseAtEnd = false;  // "Press (ENTER) to Continue" after the last line
};

/// Lines shown on one page before the caller is asked to go on or stop.
inline constexpr int kLinesPerPage = 21;

/// Shows a text file on both screens, 21 lines a page with the choice to go
/// on or stop ("E"); a file that moves the cursor (an ANSI animation) goes out
/// in one piece. A missing file gives "File not found!".
void ShowFile(Console& console, const platform::FileNames& files, std::string_view name,
              ShowFileOptions options = {});

/// Sends a file's bytes as they stand to both screens; "Q", "X" or a blank
/// from either side stops it. A missing file gives "File not found!".
void ShowFileRaw(Console& console, const platform::FileNames& files, std::string_view name,
                 ShowFileOptions options = {});

/// True when a line of a file moves the cursor or scrolls (escape, "[",
/// optional numbers, then A, B, C, D or S): an ANSI animation, not text.
bool MovesCursor(std::string_view line);

}  // namespace dalwick::console

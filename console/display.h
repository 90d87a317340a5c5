// Positioned, coloured output: the same line goes to the caller's terminal and
// to the local screen, with the door's colour-code language inside texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/color.h"
#include "console/console.h"

namespace dalwick::console {

using common::Color;
using common::Colors;

/// Where output goes: to both screens as the session's settings say, or to
/// the sysop's local screen only, which renders ANSI and colour whatever the
/// caller's terminal does.
enum class Destination : std::uint8_t { kBothScreens, kLocalScreen };

/// How DisplayAt changes the letters of a text before showing it (ASCII only).
enum class LetterCase : std::uint8_t { kAsGiven, kUpper, kLower };

/// Where and how DisplayAt shows a text. A row or column of 0 keeps the
/// cursor's; `center` puts a text of up to 80 characters in the middle of the
/// line; `colorCodes` interprets the door's colour-code language in the text.
struct Placement {
  int row = 0;
  int col = 0;
  bool center = false;
  bool newLine = false;
  bool beep = false;  // a BEL after the text, to the caller only
  bool colorCodes = false;
  LetterCase letterCase = LetterCase::kAsGiven;
  /// With ANSI, no cursor position in front of the text on the caller's
  /// line: it goes where the caller's cursor stands, below what the line ends
  /// before it left (a caller's terminal taller than the text window does
  /// not scroll where the local window does).
  bool atCallersCursor = false;
  Destination to = Destination::kBothScreens;
};

/// The two halves of one ANSI colour sequence (escape, attribute, foreground; background).
struct AnsiPair {
  std::string prefix, suffix;
};

/// The ANSI colour sequence for fg on bg; bright white on black when colour is off.
AnsiPair AnsiColor(const Console& console, int fg, int bg);

/// Shows text on both screens in `colors`, where and as `placement` says: the
/// same bytes go to the caller's line and to the local screen.
void DisplayAt(Console& console, std::string_view text, Colors colors = {},
               Placement placement = {});

/// Moves down `count` lines on both screens; only the text window scrolls.
void NewLines(Console& console, int count, Destination to = Destination::kBothScreens);

/// Clears both screens in background bg (folded into 0..7) and homes the cursor.
void ClearScreen(Console& console, int bg, Destination to = Destination::kBothScreens);

/// Writes bytes to the local screen at (row, col) as the console device does:
/// escape sequences work on the ANSI driver's own colour (kept in the console
/// state), and the screen's own text colour is left as it was.
void WriteConsoleDevice(Console& console, int row, int col, std::string_view bytes);

/// Removes the "*", "%", "%*" and "*%" prefixes of colour codes from text, from
/// the 1-based position start on; the markers themselves stay.
void StripColorCodes(std::string& text, int start);

}  // namespace dalwick::console

// Positioned, coloured output: the same line goes to the caller's terminal and
// to the local screen, with the door's colour-code language inside texts.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace dalwick::console {

/// The two halves of one ANSI colour sequence (escape, attribute, foreground; background).
struct AnsiPair {
  std::string prefix, suffix;
};

/// The ANSI colour sequence for fg on bg; bright white on black when colour is off.
AnsiPair AnsiColor(const Console& console, int fg, int bg);

/// Shows text at (row, col) on both screens (0 keeps the cursor's row or column);
/// the case-converted text is written back into `text`.
void DisplayAt(Console& console, std::string& text, int fg, int bg, int blink, int beep,
               int row, int col, int newLine, int center, int caseMode, int colorCodes);

/// Shows text at (row, col) on both screens, as the overload above.
void DisplayAt(Console& console, std::string_view text, int fg, int bg, int blink, int beep,
               int row, int col, int newLine, int center, int caseMode, int colorCodes);

/// Moves down `count` lines on both screens; only the text window scrolls.
void NewLines(Console& console, int count);

/// Clears both screens in background bg (folded into 0..7) and homes the cursor.
void ClearScreen(Console& console, int bg);

/// Writes bytes to the local screen at (row, col) as the console device does:
/// escape sequences work on the ANSI driver's own colour (kept in the console
/// state), and the screen's own text colour is left as it was.
void WriteConsoleDevice(Console& console, int row, int col, std::string_view bytes);

/// Removes the "*", "%", "%*" and "*%" prefixes of colour codes from text, from
/// the 1-based position start on; the markers themselves stay.
void StripColorCodes(std::string& text, int start);

}  // namespace dalwick::console

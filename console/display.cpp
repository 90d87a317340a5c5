// Positioned, coloured output to the caller's terminal and the local screen.
#include "console/display.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/text.h"
#include "console/status_line.h"

namespace dalwick::console {
namespace {

constexpr char kEsc = '\x1B';
constexpr std::string_view kCrLf = "\r\n";
constexpr int kWindowBottom = 23;

// The seven markers of the colour-code language and their bright colours; the
// "*" prefix takes the colour 8 lower.
struct Marker {
  char ch;
  int color;
};
constexpr Marker kMarkers[] = {
    {'@', 11}, {'^', 12}, {'|', 13}, {'{', 14}, {'}', 15}, {'~', 9}, {'`', 10},
};

int MarkerColor(char ch) {
  for (const Marker& m : kMarkers) {
    if (m.ch == ch) return m.color;
  }
  return -1;
}

bool IsMarker(char ch) {
  return MarkerColor(ch) >= 0;
}

// A position kept in the 16 bits of the console state: one far out of range
// stays out of range on the same side, so the clamp puts it at that edge.
std::int16_t Saturated(int value) {
  return static_cast<std::int16_t>(std::clamp<int>(value, INT16_MIN, INT16_MAX));
}

// What one piece of output goes through: the caller's line or not, ANSI and
// colour on or off. The local screen alone always has both.
struct Output {
  bool toLine;
  bool ansi;
  bool color;
};

Output OutputFor(const Console& console, Destination to) {
  const record::CallerSession& s = console.session;
  if (to == Destination::kLocalScreen) return {.toLine = false, .ansi = true, .color = true};
  return {.toLine = !s.localMode, .ansi = s.ansiGraphics, .color = s.colorMode};
}

// The ANSI colour pair of fg on bg; bright white on black without colour.
AnsiPair ColorPair(bool color, int fg, int bg) {
  const std::string esc(1, kEsc);
  if (!color) return {esc + "[1;37;", "40m"};
  // The PC's colour order (blue, green, red) against the ANSI order (red, green, blue).
  static constexpr const char* kForeground[16] = {
      "[0;30;", "[0;34;", "[0;32;", "[0;36;", "[0;31;", "[0;35;", "[0;33;", "[0;37;",
      "[1;30;", "[1;34;", "[1;32;", "[1;36;", "[1;31;", "[1;35;", "[1;33;", "[1;37;",
  };
  static constexpr const char* kBackground[8] = {"40m", "44m", "42m", "46m",
                                                 "41m", "45m", "43m", "47m"};
  const char* prefix = (fg >= 0 && fg <= 15) ? kForeground[fg] : "[1;37;";
  const char* suffix = (bg >= 0 && bg <= 7) ? kBackground[bg] : "40m";
  return {esc + prefix, suffix};
}

// The whole colour sequence of a pair.
std::string Sequence(const AnsiPair& pair) {
  return pair.prefix + pair.suffix;
}

// Makes `coloured` (which starts with one colour sequence for fg) blink. A dim
// colour has its attribute digit turned into 5; a bright one keeps a copy of
// the bold sequence in front, so the terminal shows bold and blink together.
void ApplyBlink(std::string& coloured, const AnsiPair& pair, int fg) {
  if (fg <= 7) {
    if (coloured.size() > 2) coloured[2] = '5';
    return;
  }
  coloured.insert(0, Sequence(pair));
  if (coloured.size() > 12) coloured[12] = '5';
}

void EraseFirst(std::string& text, char ch) {
  const std::size_t at = text.find(ch);
  if (at != std::string::npos) text.erase(at, 1);
}

// Rewrites the coloured form span by span: each pair of equal markers becomes
// the marker's colour around the inner text, with the call's colour after it.
void ExpandColorCodes(bool color, std::string& coloured, std::string& plain, int fg, int bg,
                      bool blink) {
  std::size_t scanFrom = 0;
  while (true) {
    std::size_t open = scanFrom;
    std::size_t close = std::string::npos;
    for (; open < coloured.size(); ++open) {
      if (!IsMarker(coloured[open])) continue;
      close = coloured.find(coloured[open], open + 1);
      if (close != std::string::npos) break;
    }
    if (close == std::string::npos) return;

    const char marker = coloured[open];
    int spanColor = MarkerColor(marker);
    bool spanBlinks = false;
    std::size_t headEnd = open;
    const std::string before2 = open >= 2 ? coloured.substr(open - 2, 2) : std::string();
    if (before2 == "%*" || before2 == "*%") {
      spanColor -= 8;
      spanBlinks = true;
      headEnd = open - 2;
    } else if (open >= 1 && coloured[open - 1] == '*') {
      spanColor -= 8;
      headEnd = open - 1;
    } else if (open >= 1 && coloured[open - 1] == '%') {
      spanBlinks = true;
      headEnd = open - 1;
    }

    const std::string head = coloured.substr(0, headEnd);
    const std::string inner = coloured.substr(open + 1, close - open - 1);
    const std::string tail = coloured.substr(close + 1);

    const AnsiPair spanPair = ColorPair(color, spanColor, bg);
    std::string span = Sequence(spanPair) + inner;
    if (spanBlinks) ApplyBlink(span, spanPair, spanColor);
    const AnsiPair restPair = ColorPair(color, fg, bg);
    std::string rest = Sequence(restPair) + tail;
    if (blink) ApplyBlink(rest, restPair, fg);

    const std::string reset = std::string(1, kEsc) + "[0m";
    coloured = head + reset + span + reset + rest;

    EraseFirst(plain, marker);
    EraseFirst(plain, marker);
    scanFrom = open + 1;
  }
}

// The first position of "*" or "%" when the text holds both, else 1: where the
// prefixes can start (the result equals a scan from 1).
int PrefixScanStart(const std::string& text) {
  const std::size_t star = text.find('*');
  const std::size_t percent = text.find('%');
  if (star == std::string::npos || percent == std::string::npos) return 1;
  return static_cast<int>(std::min(star, percent)) + 1;
}

}  // namespace

AnsiPair AnsiColor(const Console& console, int fg, int bg) {
  return ColorPair(console.session.colorMode, fg, bg);
}

void DisplayAt(Console& console, std::string_view shown, Colors colors, Placement placement) {
  ConsoleState& state = console.state;
  const Output out = OutputFor(console, placement.to);
  const int fg = common::ColorNumber(colors.fg);
  const int bg = common::ColorNumber(colors.bg);

  if (placement.row != 0) state.cursorRow = Saturated(placement.row);
  if (placement.col != 0) state.cursorCol = Saturated(placement.col);

  std::string text = placement.letterCase == LetterCase::kUpper   ? common::UpperCase(shown)
                     : placement.letterCase == LetterCase::kLower ? common::LowerCase(shown)
                                                                  : std::string(shown);

  const AnsiPair pair = ColorPair(out.color, fg, bg);
  std::string coloured = Sequence(pair) + text;
  if (colors.blink) ApplyBlink(coloured, pair, fg);

  std::string plain = text;
  if (placement.colorCodes) {
    StripColorCodes(plain, PrefixScanStart(plain));
    ExpandColorCodes(out.color, coloured, plain, fg, bg, colors.blink);
  }

  state.cursorRow = static_cast<std::int16_t>(std::clamp<int>(state.cursorRow, 1, kWindowBottom));
  state.cursorCol = static_cast<std::int16_t>(std::clamp<int>(state.cursorCol, 1, 80));

  if (placement.center && plain.size() < 81) {
    const int pad = 80 - static_cast<int>(plain.size());
    state.cursorCol = static_cast<std::int16_t>(pad > 1 ? pad / 2 : 1);
  }

  std::string output;
  if (out.ansi) {
    // The local copy is written at the cursor's place in any case.
    if (!placement.atCallersCursor) {
      output = std::string(1, kEsc) + "[" + std::to_string(state.cursorRow) + ";" +
               std::to_string(state.cursorCol) + "f";
    }
    output += out.color ? coloured : plain;
    output += std::string(1, kEsc) + "[0m";
  } else {
    output = plain;
  }

  if (console.session.screenDisplay) {
    WriteConsoleDevice(console, state.cursorRow, state.cursorCol, output);
    console.screen.Present();
  }

  if (out.toLine) {
    if (placement.beep) output += '\x07';
    if (!output.empty()) console.line.SendString(output);
  }

  state.cursorCol = static_cast<std::int16_t>(
      std::min<int>(state.cursorCol + static_cast<int>(plain.size()), 80));

  if (placement.newLine) NewLines(console, 1, placement.to);

  console.screen.SetTextAttribute(platform::Attribute(15, 0));
}

void NewLines(Console& console, int count, Destination to) {
  if (count < 1) return;
  ConsoleState& state = console.state;
  const record::CallerSession& session = console.session;
  const Output out = OutputFor(console, to);
  for (int i = 0; i < count; ++i) {
    if (out.toLine) console.line.SendString(kCrLf);
    if (session.screenDisplay) {
      // The screen's own line feed: at the bottom of the text window only the
      // window scrolls, the status rows stay.
      console.screen.SetCursor(state.cursorRow, state.cursorCol);
      console.screen.Write(kCrLf);
    }
    ++state.cursorRow;
    if (state.cursorRow > kWindowBottom) {
      // The caller's terminal scrolls one line further than the local window.
      if (out.toLine && state.inputResult != "\r") console.line.SendString(kCrLf);
      state.cursorRow = kWindowBottom;
    }
  }
  state.cursorCol = 1;
  if (session.screenDisplay) console.screen.Present();
}

void ClearScreen(Console& console, int bg, Destination to) {
  ConsoleState& state = console.state;
  const record::CallerSession& session = console.session;
  const Output out = OutputFor(console, to);
  state.cursorRow = 1;
  state.cursorCol = 1;

  if (bg >= 32) {
    bg = 0;
  } else if (bg >= 24) {
    bg -= 24;
  } else if (bg >= 16) {
    bg -= 16;
  } else if (bg >= 8) {
    bg -= 8;
  }

  const std::string seq = Sequence(ColorPair(out.color, 15, bg)) + std::string(1, kEsc) + "[2J";

  if (out.toLine) console.line.SendString(out.ansi ? seq : "\x0C");

  if (session.screenDisplay) {
    platform::CellScreen& screen = console.screen;
    if (out.ansi) {
      WriteConsoleDevice(console, 1, 1, seq + std::string(kCrLf));
    } else {
      // The screen's own clear empties the text window in its own colour.
      for (int row = screen.WindowTop(); row <= screen.WindowBottom(); ++row) {
        screen.ClearRow(row, 1, platform::CellScreen::kCols, screen.TextAttribute());
      }
      screen.SetCursor(screen.WindowTop(), 1);
    }
    // The ANSI clear wiped the status rows as well.
    DrawStatusLine(console);
    screen.Present();
  }
}

void WriteConsoleDevice(Console& console, int row, int col, std::string_view bytes) {
  platform::CellScreen& screen = console.screen;
  const std::uint8_t ownColor = screen.TextAttribute();
  screen.SetTextAttribute(console.state.ansiAttr);
  screen.SetCursor(row, col);
  screen.Write(bytes);
  console.state.ansiAttr = screen.TextAttribute();
  screen.SetTextAttribute(ownColor);
}

void StripColorCodes(std::string& text, int start) {
  const int length = static_cast<int>(text.size());
  for (int pos = std::max(start, 1); pos <= length; ++pos) {
    const std::size_t at = static_cast<std::size_t>(pos - 1);
    if (at + 2 < text.size()) {
      const std::string prefix = text.substr(at, 2);
      if ((prefix == "%*" || prefix == "*%") && IsMarker(text[at + 2])) text.erase(at, 2);
    }
    if (at + 1 < text.size()) {
      if ((text[at] == '*' || text[at] == '%') && IsMarker(text[at + 1])) text.erase(at, 1);
    }
  }
}

}  // namespace dalwick::console

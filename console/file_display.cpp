// ShowFile and ShowFileRaw: files on both screens, with the door's page rules.
#include "console/file_display.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <string>

#include "common/text.h"
#include "console/caller_keys.h"
#include "console/delay.h"
#include "console/display.h"
#include "console/input_field.h"
#include "platform/files/file_names.h"

namespace dalwick::console {
namespace {

constexpr char kEsc = '\x1B';
constexpr std::string_view kCrLf = "\r\n";
constexpr std::size_t kRawChunk = 512;

// "File not found!" for two seconds; false when the file cannot be read. Only
// a regular file is shown: a FIFO or a device in its place would never end.
bool OpenOrSay(Console& console, const platform::FileNames& files, std::string_view name,
               std::ifstream& in) {
  const std::string host = files.HostPath(common::TrimBlanks(name));
  try {
    in = platform::OpenRegularStream(host);
    return true;
  } catch (const platform::FileFailure&) {
  }
  NewLines(console, 1);
  DisplayAt(console, "File not found!", {.fg = Color::kLightRed},
            {.center = true, .newLine = true, .beep = true});
  Delay(console, DelaySeconds(2));
  return false;
}

void StartScreen(Console& console, ShowMode mode) {
  if (mode == ShowMode::kClearFirst) {
    ClearScreen(console, 0);
  } else {
    DisplayAt(console, "", {}, {.row = 1, .col = 1});
  }
}

// The whole file in one piece, line ends and all: cursor movement draws it.
void ShowAnimation(Console& console, std::ifstream& in) {
  in.clear();
  in.seekg(0);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int lines = 0;
  for (char c : bytes) lines += c == '\n' ? 1 : 0;
  ConsoleState& st = console.state;
  if (console.session.screenDisplay) {
    WriteConsoleDevice(console, st.cursorRow, st.cursorCol, bytes);
    console.screen.Present();
  }
  if (!console.session.localMode) console.line.SendString(bytes + std::string(1, '\0'));
  st.cursorRow = static_cast<std::int16_t>(std::clamp(lines, 1, 23));
  st.cursorCol = 1;
}

// One line of text: placed by DisplayAt, or as the console device and the
// caller's terminal take a line of their own.
void ShowLine(Console& console, const std::string& line, ShowMode mode) {
  ConsoleState& st = console.state;
  if (mode == ShowMode::kPositioned) {
    DisplayAt(console, line, {}, {.row = st.cursorRow, .col = st.cursorCol});
  } else {
    if (console.session.screenDisplay) {
      const AnsiPair white = AnsiColor(console, 15, 0);
      WriteConsoleDevice(console, st.cursorRow, st.cursorCol,
                         white.prefix + white.suffix + line + std::string(kCrLf));
      console.screen.Present();
    }
    if (!console.session.localMode) {
      console.line.SendString(line + std::string(1, '\0') + std::string(kCrLf));
    }
  }
  st.cursorRow = static_cast<std::int16_t>(std::min(st.cursorRow + 1, 23));
  st.cursorCol = 1;
}

bool StopsRawDisplay(int key) {
  return key == 'Q' || key == 'q' || key == 'X' || key == 'x' || key == ' ';
}

}  // namespace

bool MovesCursor(std::string_view line) {
  for (std::size_t at = line.find(kEsc); at != std::string_view::npos;
       at = line.find(kEsc, at + 1)) {
    std::size_t i = at + 1;
    if (i >= line.size() || line[i] != '[') continue;
    ++i;
    while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == ';'))
      ++i;
    if (i >= line.size()) continue;
    const char final = static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
    if (final == 'A' || final == 'B' || final == 'C' || final == 'D' || final == 'S') return true;
  }
  return false;
}

namespace {

// The file's lines, or its animation, on both screens; false when it cannot
// be read. The file is closed again before the caller is asked anything.
bool ShowText(Console& console, const platform::FileNames& files, std::string_view name,
              ShowMode mode) {
  std::ifstream in;
  if (!OpenOrSay(console, files, name, in)) return false;
  StartScreen(console, mode);

  std::string line;
  bool animation = false;
  while (!animation && common::ReadTextLine(in, line)) animation = MovesCursor(line);

  if (animation) {
    ShowAnimation(console, in);
  } else {
    in.clear();
    in.seekg(0);
    int onPage = 0;
    while (common::ReadTextLine(in, line)) {
      ShowLine(console, line, mode);
      if (++onPage < kLinesPerPage) continue;
      PressEnterOrExit(console);
      if (console.state.inputResult == "E" || console.state.inputResult == "e") break;
      ClearScreen(console, 0);
      onPage = 0;
    }
  }
  return true;
}

// The file's bytes as they stand until it ends or either side stops it;
// false when it cannot be read.
bool ShowBytes(Console& console, const platform::FileNames& files, std::string_view name,
               ShowMode mode) {
  std::ifstream in;
  if (!OpenOrSay(console, files, name, in)) return false;
  if (mode == ShowMode::kClearFirst) ClearScreen(console, 0);
  ConsoleState& st = console.state;
  std::string chunk(kRawChunk, '\0');
  while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
    const std::string_view bytes(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (console.session.screenDisplay) {
      WriteConsoleDevice(console, console.screen.CursorRow(), console.screen.CursorCol(), bytes);
      console.screen.Present();
    }
    if (!console.session.localMode) {
      console.line.SendString(bytes);
      console.line.Flush();
      if (console.line.CarrierLost() != 0) EndAtCarrierLoss(console);
      const std::string key = ReadCallerKey(console);
      if (key.size() == 1 && StopsRawDisplay(static_cast<unsigned char>(key[0]))) break;
    }
    const std::string local = console.keyboard.ReadKey();
    if (local.size() == 1 && StopsRawDisplay(static_cast<unsigned char>(local[0]))) break;
  }
  // The door's own output goes on below what the file left on the screen.
  st.cursorRow = static_cast<std::int16_t>(std::clamp(console.screen.CursorRow(), 1, 23));
  st.cursorCol = static_cast<std::int16_t>(console.screen.CursorCol());
  return true;
}

}  // namespace

void ShowFile(Console& console, const platform::FileNames& files, std::string_view name,
              ShowFileOptions options) {
  if (ShowText(console, files, name, options.mode) && options.pauseAtEnd) PressEnter(console);
}

void ShowFileRaw(Console& console, const platform::FileNames& files, std::string_view name,
                 ShowFileOptions options) {
  if (ShowBytes(console, files, name, options.mode) && options.pauseAtEnd) PressEnter(console);
}

}  // namespace dalwick::console

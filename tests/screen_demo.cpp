// dalwick_screen_demo: draws a box, coloured texts and a status area on the
// cell screen, shows it on the terminal and waits for a key. With --keys it
// shows the code of every key pressed until "q" is pressed; with --stdio it
// opens the terminal as the door does when the caller is on stdin and stdout.
// The ways out: "E" calls std::exit(3), "P" throws common::ProgramExit{4} to
// main, "!" runs the --shell command with the terminal given back meanwhile.
#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/program_exit.h"
#include "platform/base/environment.h"
#include "platform/screen/screen.h"
#include "platform/terminal/terminal.h"

namespace {

using dalwick::platform::Attribute;
using dalwick::platform::Cell;
using dalwick::platform::CellScreen;

void PutText(CellScreen& screen, int row, int col, std::string_view text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.Put(row, col + static_cast<int>(i), Cell{static_cast<std::uint8_t>(text[i]), attr});
  }
}

void DrawDemo(CellScreen& screen) {
  screen.Clear(Attribute(7, 0));
  const std::uint8_t frame = Attribute(11, 1);
  // A double-line box from (2, 5) to (8, 45), its inside blue.
  for (int row = 2; row <= 8; ++row) {
    for (int col = 5; col <= 45; ++col) {
      std::uint8_t ch = ' ';
      const bool top = row == 2, bottom = row == 8, left = col == 5, right = col == 45;
      if (top && left)
        ch = 0xC9;
      else if (top && right)
        ch = 0xBB;
      else if (bottom && left)
        ch = 0xC8;
      else if (bottom && right)
        ch = 0xBC;
      else if (top || bottom)
        ch = 0xCD;
      else if (left || right)
        ch = 0xBA;
      screen.Put(row, col, Cell{ch, frame});
    }
  }
  PutText(screen, 4, 10, "Dalwick screen demo", Attribute(14, 1));
  PutText(screen, 6, 10, "Light red on blue", Attribute(12, 1));
  PutText(screen, 11, 3, "Green on black", Attribute(2, 0));
  PutText(screen, 12, 20, "Black on cyan", Attribute(0, 3));
  PutText(screen, 13, 40, "Blinking white", Attribute(15, 0, true));
  PutText(screen, 17, 3, "Magenta", Attribute(13, 5));
  PutText(screen, 15, 3,
          "PC glyphs: \x01\x02\x03\x04\x05\x06 \xB0\xB1\xB2\xDB \x9B\x9C\x9D \xE0\xE1\xE3",
          Attribute(7, 0));
  screen.ClearRow(24, 1, 80, Attribute(0, 7));
  screen.ClearRow(25, 1, 80, Attribute(0, 7));
  PutText(screen, 24, 1, "5 ", Attribute(14, 4));
  PutText(screen, 24, 3, "(Local) Demo Caller", Attribute(0, 7));
  PutText(screen, 25, 1, "Press a key to end", Attribute(0, 7));
  PutText(screen, 25, 70, "Left: 60", Attribute(0, 7));
  screen.SetCursor(20, 1);
}

std::string Describe(const std::string& key) {
  std::string text;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (i > 0) text += ' ';
    text += std::to_string(static_cast<unsigned char>(key[i]));
  }
  return text;
}

int Run(bool echoKeys, bool useStdio, const char* shellCommand) {
  dalwick::platform::ProcessEnvironment env;
  dalwick::platform::TerminalSession term(env, useStdio);
  CellScreen screen;
  screen.AttachRenderer(term.Renderer());
  dalwick::platform::Keyboard& keyboard = term.Keyboard();
  DrawDemo(screen);
  if (echoKeys) PutText(screen, 25, 1, "Press keys, q ends   ", Attribute(0, 7));
  screen.Present();
  if (term.Headless()) return 0;
  int count = 0;
  for (;;) {
    pollfd p{keyboard.WaitHandle(), POLLIN, 0};
    if (p.fd < 0) return 0;
    poll(&p, 1, -1);
    const std::string key = keyboard.ReadKey();
    if (key.empty()) continue;
    if (key == "E") std::exit(3);
    if (key == "P") throw dalwick::common::ProgramExit{4};
    if (key == "!" && shellCommand != nullptr) {
      term.Suspend();
      const int status = std::system(shellCommand);
      term.Resume();
      PutText(screen, 21, 1, "Shell status " + std::to_string(status) + ".", Attribute(7, 0));
      screen.Present();
      continue;
    }
    if (!echoKeys || key == "q") break;
    ++count;
    screen.ClearRow(20, 1, 80, Attribute(7, 0));
    PutText(screen, 20, 1, "Key " + std::to_string(count) + ": " + Describe(key) + ".",
            Attribute(7, 0));
    screen.Present();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool echoKeys = false;
  bool useStdio = false;
  const char* shellCommand = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    echoKeys = echoKeys || arg == "--keys";
    useStdio = useStdio || arg == "--stdio";
    if (arg == "--shell" && i + 1 < argc) shellCommand = argv[++i];
  }
  try {
    return Run(echoKeys, useStdio, shellCommand);
  } catch (const dalwick::common::ProgramExit& end) {
    return end.exitCode;
  }
}

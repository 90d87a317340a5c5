// The sysop's terminal as the terminal library (ncurses) drives it. The
// library lives in a module of its own, dalwick-terminal.so, which a program
// loads only once it has a terminal to draw on: a headless door never maps
// ncurses nor reads a terminal description.
#pragma once

#include <string>

#include "platform/screen/screen.h"
#include "platform/terminal/terminal_device.h"

namespace dalwick::platform {

/// The terminal library's screen on an open TerminalDevice: draws the cell
/// screen (code page 437 as Unicode, the 16 PC colours, blink, the cursor;
/// only changed cells; the part of a smaller terminal that fits), leaves the
/// program's modes and takes them again. Destroying it frees the library's
/// screen.
class TerminalScreen : public Renderer {
 public:
  /// Gives the terminal back in its own modes (endwin).
  virtual void EndProgramModes() = 0;
  /// Takes the terminal again in the program's modes, as it was left.
  virtual void Resume() = 0;
  /// The terminal's bytes for capability `name` ("clear"); empty when it has none.
  virtual std::string Capability(const char* name) const = 0;
};

/// The module's one entry point: the screen on `device` for terminal `type`,
/// with the device's modes, colours and restore bytes set; null when the
/// terminal cannot be used (unknown, cannot place the cursor).
using OpenTerminalScreenFunction = TerminalScreen* (*)(TerminalDevice& device, const char* type);
inline constexpr const char* kOpenTerminalScreenSymbol = "DalwickOpenTerminalScreen";

/// The module's entry point, loaded on first use from lib/dalwick beside the
/// program's bin folder; empty with the reason in `failure` when it cannot be.
struct TerminalModule {
  OpenTerminalScreenFunction open = nullptr;
  std::string failure;
};
TerminalModule LoadTerminalModule();

}  // namespace dalwick::platform

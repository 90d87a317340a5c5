// Session start-up: the command line, the door configuration file, the drop
// file, the local defaults and the caller's port.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/base/environment.h"
#include "platform/line/line_choice.h"
#include "record/caller_session.h"
#include "session/session_context.h"

namespace dalwick::session {

/// What the door's command line asks for.
struct CommandLineOptions {
  std::string configPath;  // the first word, upper-cased
  bool local = false;      // "LOCAL" anywhere
  bool useFossil = false;  // "/FD" anywhere
  int irq = 0;             // "/n", or the IRQ variable for "%IRQ%"
};

/// Reads the command line (leading blanks dropped, upper-cased; every option
/// is found wherever it stands).
CommandLineOptions ParseCommandLine(std::string_view commandLine, const platform::Environment& env);

/// The variables whose markers ("%PCBNODE%") the drop file's path may hold.
inline constexpr std::array<std::string_view, 4> kMarkerVariables{"PCBDRIVE", "PCBDIR", "PCBNODE",
                                                                  "WCNODEID"};

/// Replaces the first "%PCBDRIVE%", "%PCBDIR%", "%PCBNODE%" and "%WCNODEID%"
/// by the variables of the same names (an unset one by nothing).
std::string ReplaceEnvironmentMarkers(std::string line, const platform::Environment& env);

/// The caller's first name: the drop file's, else the full name up to its
/// first blank (a name without a blank gives none).
std::string FirstNameOf(const record::CallerSession& s);

/// What the drop file read says of the caller's line.
platform::DropFileLine DropFileLineOf(const record::CallerSession& s);

/// Starts the session from ctx.commandLine: configuration, drop file or local
/// defaults, the status line, the port and the carrier-loss event. Returns
/// only when the session is usable; every failure ends the program from inside.
void StartSession(SessionContext& ctx);

}  // namespace dalwick::session

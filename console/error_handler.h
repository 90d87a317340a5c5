// The one place where run-time failures of the door end: the "ERROR!" banner,
// the TOLVANE.ERR line, and the trap every module runs its file work in.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/error_location.h"
#include "console/console.h"
#include "console/error_log.h"
#include "platform/files/file_names.h"

namespace dalwick::console {

using common::ErrorLocation;

/// The text of a run-time error number ("Undefined error" for one not in the table).
std::string_view ErrorText(int errNumber);

/// Clears the local screen, beeps and draws the large blinking "ERROR!" banner there.
void DrawErrorBanner(Console& console);

/// Writes text on the local screen only, from (row, col), in attribute attr.
void PutLocalText(Console& console, int row, int col, std::string_view text, std::uint8_t attr);
/// PutLocalText without showing the screen yet: a redraw made of several
/// pieces is shown once, when it is whole.
void WriteLocalText(Console& console, int row, int col, std::string_view text, std::uint8_t attr);

/// Appends the line of a failure to TOLVANE.ERR; a log that cannot be written
/// is named on standard error instead.
void WriteErrorLogLine(Console& console, int errNumber, ErrorLocation location);

/// Shows the failure on the local screen (waiting 2 s or until a key),
/// appends its line to TOLVANE.ERR and writes it as one line to standard
/// error ("dalwick: error 53 (File not found) reading DALWICK.DAT in /srv/bbs").
/// The locations 10, 20, ... 70 switch the session to local mode first. A
/// `detail` (what failed and on which file, in the program's own words) stands
/// on row 22 for the sysop and ends the standard error line.
void ReportRuntimeError(Console& console, int errNumber, ErrorLocation location,
                        std::string_view detail = {});

/// ReportRuntimeError, then the program ends at once (no farewell, no
/// write-back) with exit code 1.
[[noreturn]] void RuntimeErrorHandler(Console& console, int errNumber, ErrorLocation location,
                                      std::string_view detail = {});

/// Runs body; a host failure inside it (a missing file, a full disk) goes to
/// RuntimeErrorHandler with its run-time error number, the location and what
/// the body was doing ("reading DALWICK.DAT in /srv/bbs/doors/dalwick").
template <class F>
decltype(auto) Trap(Console& console, ErrorLocation location, F&& body,
                    std::string_view doing = {}) {
  try {
    return std::forward<F>(body)();
  } catch (const platform::FileFailure& failure) {
    RuntimeErrorHandler(console, failure.errNumber, location, doing);
  }
}

}  // namespace dalwick::console

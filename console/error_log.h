// TOLVANE.ERR, the door's error log: where it is, its two kinds of line side
// by side, and the append both writers use.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "platform/base/clock.h"

namespace dalwick::console {

/// The error log, in the door's folder.
inline constexpr std::string_view kErrorLogName = "TOLVANE.ERR";

/// A number as BASIC prints it: a blank (or "-") in front, one blank after.
std::string PrintNumber(long value);

/// The run-time error handler's line: "Tolvane: ERROR #  53  in Line 0  ON
/// 12-21-1993 AT 10:20:30", with CR LF.
std::string HandlerErrorLine(int errNumber, int lineNumber, const platform::LocalTime& now);

/// Session end's line for an error still pending as the door exits:
/// "Tolvane: ERROR #  53  AT LINE 0  ON 12-21-1993 AT 10:20:30", with CR LF.
std::string PendingErrorLine(int errNumber, long lineNumber, const platform::LocalTime& now);

/// The error log's host path, looked up through the session's file names
/// (console.files); a console with none yet looks in the working folder.
std::string ErrorLogPath(const Console& console);

/// Appends a whole line to the error log; throws platform::FileFailure.
void AppendErrorLog(const Console& console, std::string_view line);

}  // namespace dalwick::console

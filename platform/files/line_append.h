// Whole lines appended to a shared file: one write, and a short one taken
// back, so that a reader never meets half a line and writers never interleave.
#pragma once

#include <string>
#include <string_view>

namespace dalwick::platform {

/// Appends `bytes` (whole lines, their ends included) to the file open on
/// `fd` for appending, with one write: lines of other nodes appending at the
/// same time never interleave. A write that falls short (a full disk, a size
/// limit) is taken back while its bytes are still the file's last, so the
/// file never ends in half a line. 0, or the errno (ENOSPC for a short write).
int AppendWhole(int fd, std::string_view bytes);

/// Opens the host file for appending (creating it, mode 0664 under the
/// umask) and appends the line (the caller adds the line end) as
/// AppendWhole does; throws FileFailure.
void AppendLine(const std::string& hostPath, std::string_view line);

}  // namespace dalwick::platform

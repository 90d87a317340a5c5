// Writing a text drop file back whole and atomically, line ends as it came.
#include "session/putsys_lines.h"

#include "console/error_handler.h"
#include "platform/file_names.h"
#include "session/dropfile_text.h"

namespace dalwick::session {

std::string DropFileBytes(const CallerSession& record, std::vector<std::string> lines,
                          int lineCount) {
  const auto& extra = record.kept.extraLines;
  if (!extra.empty()) {
    // Lines some BBSes add after the format's own come back where they stood.
    if (lines.size() < static_cast<size_t>(lineCount)) lines.resize(static_cast<size_t>(lineCount));
    lines.insert(lines.end(), extra.begin(), extra.end());
  }
  return JoinLines(lines, record.kept.lineEnds);
}

void WriteDropFileLines(SessionContext& ctx, std::vector<std::string> lines, int lineCount) {
  const std::string bytes = DropFileBytes(ctx.record(), std::move(lines), lineCount);
  const std::string hostPath = ctx.files.HostPath(ctx.record().dropFilePath);
  console::Trap(ctx.console, 0, [&] { platform::ReplaceFile(hostPath, bytes); });
}

}  // namespace dalwick::session
